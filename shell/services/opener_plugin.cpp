/*
 * Serves "open_url" and "reveal_item_in_dir", and returns false for any other command. Arguments
 * are checked on the calling thread, and a URL must also pass `url_allowed` first. The desktop
 * call then runs through answer_from_task, and its result goes through null_or_error.
 */
#include "shell/services/opener_plugin.hpp"

#include "shell/core/call_args.hpp"
#include "shell/services/desktop.hpp"

namespace caseloom::shell::services {
CommandServer opener_server(UrlRule url_allowed) {
    return [url_allowed = std::move(url_allowed)](std::string_view command, Call& call) {
        if (command == "open_url") {
            auto url = CallArgs(call, command).string("url");
            if (!url) {
                call.reject_text(url.error());
            } else if (auto allowed = url_allowed(call, *url); !allowed) {
                call.reject_text(allowed.error());
            } else {
                // The lambda holds its own copy of the string, because the local `url` ends when
                // this branch returns.
                answer_from_task(call, "opener open_url", [url = *url] {
                    return null_or_error(open_with_default_app(url));
                });
            }
            return true;
        }
        if (command == "reveal_item_in_dir") {
            auto path = CallArgs(call, command).string("path");
            if (!path)
                call.reject_text(path.error());
            else
                answer_from_task(call, "opener reveal_item_in_dir", [path = *path] {
                    return null_or_error(reveal_in_file_manager(path));
                });
            return true;
        }
        return false;
    };
}

}  // namespace caseloom::shell::services
