#pragma once
// A fatal error on the main thread: its report names the thread "main" and the process ends at
// once with exit code 101.
#include <exception>
#include <string_view>
#include <utility>

namespace caseloom {

[[noreturn]] void end_with_main_fatal_error(std::string_view message);

// `body()`, run on the main thread, where anything it throws is such a fatal error with the
// error's text: start-up and the command handler end there, never in std::terminate.
template <class Body>
decltype(auto) fatal_if_thrown(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& error) {
        end_with_main_fatal_error(error.what());
    } catch (...) {
        end_with_main_fatal_error("unknown error");
    }
}

}  // namespace caseloom
