// Path equality, with which the delayed check compares the reported preferences folder with the
// one found, on both systems' rules, for any three texts: an equivalence (reflexive, symmetric,
// transitive), blind to repeated and trailing separators after a component, and paths that are
// equal end in the same last component. Input: the three texts, each ended by a line break.
#include "fuzz_input.hpp"
#include "platform/paths.hpp"

#include <string>

namespace {

using namespace caseloom;

template <class Equal, class Last>
void check(std::string_view a, std::string_view b, std::string_view c, Equal equal, Last last,
           bool windows) {
    fuzz::require(equal(a, a) && equal(b, b));
    fuzz::require(equal(a, b) == equal(b, a));
    if (equal(a, b) && equal(b, c)) fuzz::require(equal(a, c));
    if (equal(a, b)) fuzz::require(last(a) == last(b));
    // A component added with one separator, or with two and one after it, is the same path;
    // a leading pair of separators starts a network share on Windows, whose rules differ.
    const std::string once = std::string(a) + "/x";
    const std::string twice = std::string(a) + "//x/";
    const auto is_separator = [](char ch) { return ch == '/' || ch == '\\'; };
    const bool share = windows && is_separator(twice[0]) && is_separator(twice[1]);
    if (!share) fuzz::require(equal(once, twice) && last(once) == "x");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [a, rest] = fuzz::split_once(fuzz::as_text(data, size), '\n');
    const auto [b, c] = fuzz::split_once(rest, '\n');
    check(
        a, b, c, [](std::string_view x, std::string_view y) { return platform::paths_equal(x, y); },
        [](std::string_view x) { return platform::last_component(x); }, false);
    check(
        a, b, c,
        [](std::string_view x, std::string_view y) { return platform::windows::paths_equal(x, y); },
        [](std::string_view x) { return platform::windows::last_component(x); }, true);
    return 0;
}
