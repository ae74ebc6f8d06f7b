#pragma once
// The contract between the window core and a window backend (one web engine on one system). The
// core decides everything that is the same for every engine: the bridge, the routing of a page's
// calls, the answers and events sent to pages, what a dead page process costs. A backend only
// drives its engine: it opens windows, runs scripts in pages, hands the core what the pages send
// and the requests on the embedded scheme, and runs the main loop.
#include "platform/result.hpp"
#include "shell/core/app_context.hpp"
#include "shell/core/asset_serving.hpp"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace caseloom::shell::window {

// A window's page, numbered by the core from 0 in the order it opens the windows.
using PageId = std::size_t;

// Work handed to the main thread.
using MainTask = std::move_only_function<void()>;

// Answers one message of a page with the reply text. Called at most once, on the main thread;
// dropped unanswered from any thread, it lets the engine's reply go on the main thread.
using MessageReply = std::move_only_function<void(std::string_view reply_text)>;

// What a backend reports to the core, always on the main thread.
class PageEvents {
  public:
    // A text the page at `page_uri` (empty when it has none) posted on the bridge's channel.
    virtual void on_message(PageId page, std::string_view page_uri, std::string_view text,
                            MessageReply reply) = 0;
    // The page has started a new document: loaded, reloaded or navigated.
    virtual void on_new_document(PageId page) = 0;
    // The engine's process behind the page is gone; `why` reads "crashed", "ran out of memory", …
    virtual void on_page_process_died(PageId page, std::string_view why) = 0;
    // A request of the page for `uri` on the embedded scheme.
    virtual AssetResponse on_scheme_request(std::string_view uri) = 0;

  protected:
    ~PageEvents() = default;
};

class Engine {
  public:
    virtual ~Engine() = default;

    // The bridge's channel as a script expression: an object whose postMessage(text) returns a
    // promise of the reply text.
    virtual std::string_view message_channel() const = 0;

    // Connects to the display and sets up the engine: the web view profile of `identifier` and
    // the embedded scheme. `events` outlives the engine.
    virtual result<void> start(std::string_view identifier, PageEvents& events) = 0;

    // Opens the window `settings` describes, with `icon`, showing its page of the embedded origin
    // with `scripts` run ahead of the page's own at each new document (in order, top frame only).
    virtual result<void> open_window(PageId page, const WindowSettings& settings,
                                     const DefaultWindowIcon& icon,
                                     std::span<const std::string> scripts) = 0;

    // Runs `script` in the page, on the main thread, without waiting for its value.
    virtual void evaluate_script(PageId page, const std::string& script) = 0;
    // Loads the page's current document anew.
    virtual void reload(PageId page) = 0;

    // Safe from any thread: `task` runs on the main thread, after everything posted before it.
    virtual void post_to_main(MainTask task) = 0;
    // Runs the main loop on this thread until it ends.
    virtual void run_loop() = 0;

    // Starts this program anew with the same arguments, then ends this process with code 0.
    [[noreturn]] virtual void restart_process() = 0;
};

}  // namespace caseloom::shell::window
