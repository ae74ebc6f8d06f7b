// The program as it ships, built around a test page (linked in as `test_page_table`) and one
// more command, "e2e_report", with which that page writes its findings to standard output as
// one line.
#include "shell/core/assets.hpp"
#include "src/commands/dispatch.hpp"
#include "src/context/app_context.hpp"
#include "src/run.hpp"

#include <cstdio>

namespace caseloom::e2e {
const shell::AssetTable& test_page_table();
}

int main() {
    caseloom::run_with(
        [](caseloom::shell::Call& call) {
            if (call.name() != "e2e_report") return caseloom::dispatch_command(call);
            std::printf("report %s\n", call.args().dump().c_str());
            std::fflush(stdout);
            call.resolve("null");
            return true;
        },
        [] {
            auto context = caseloom::context::context_thread_body();
            context.page_assets = std::make_unique<const caseloom::shell::PageAssets>(
                caseloom::e2e::test_page_table());
            return context;
        });
}
