/*
 * Serves the core path commands, each reading its arguments with CallArgs and answering with
 * answer_with. "resolve_directory" turns a folder code into a folder through base_directory,
 * optionally with a sub-path joined on. The other commands only work on path text, except
 * "resolve", which starts from the working folder. Commands that take a single path go through
 * on_path, which strips trailing "/" before the command's own lambda sees it. The results go
 * through normal_form or from_native_path, so the page gets the same text form back.
 */
#include "shell/services/path_service.hpp"

#include "platform/paths.hpp"
#include "shell/core/call_args.hpp"

#include <filesystem>
#include <system_error>

namespace caseloom::shell::services {
namespace {

namespace fs = std::filesystem;
using platform::from_native_path;
using platform::to_native_path;

// The lexical form of a path: "." and ".." folded, repeated and trailing "/" dropped.
std::string normal_form(const fs::path& path) {
    // For example, "a/./b/../c/" normalises to "a/c/" and leaves as "a/c"; "/" is kept because a
    // single character is never trimmed.
    if (path.empty()) return ".";
    auto text = from_native_path(path.lexically_normal());
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text.empty() ? "." : text;
}

// This keeps "dir/file.txt/" from having an empty filename: it becomes "dir/file.txt", while "/"
// stays as it is.
fs::path without_trailing_separators(std::string_view path) {
    std::string text(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return to_native_path(text);
}

// Only an integer is accepted as a folder code, so 18.0 or "18" are refused. An empty or null
// "path" gives the folder itself.
JsonResult resolve_directory(const Call& call, const AppIdentity& app) {
    const CallArgs args(call, "resolve_directory");
    auto code = args.required("directory");
    if (!code) return std::unexpected(code.error());
    if (!(*code)->is_number_integer())
        return std::unexpected(args.error("directory", "expected a folder code"));
    // Beyond the signed 64-bit range no number is a folder code; it is named as it was given.
    const auto number = integer_within<std::int64_t>(**code);
    // This case is only reached for integers outside the int64 range, such as large unsigned
    // values, and the message shows the number as JSON text.
    if (!number) return std::unexpected("unknown folder code " + (*code)->dump());
    auto dir = base_directory(*number, app);
    if (!dir) return std::unexpected(dir.error());
    auto sub = args.optional_string("path");
    if (!sub) return std::unexpected(sub.error());
    if (*sub && !(*sub)->empty()) return joined_path(*dir, **sub);
    return *dir;
}

// For example, with the working folder "/home/u", the paths ["a", "../b"] resolve to "/home/u/b".
JsonResult resolve(const Call& call) {
    auto paths = CallArgs(call, "resolve").strings("paths");
    if (!paths) return std::unexpected(paths.error());
    std::error_code error;
    fs::path path = fs::current_path(error);
    if (error) return std::unexpected("the working folder is unknown: " + error.message());
    for (const auto& part : *paths) path /= to_native_path(part);  // an absolute part starts over
    return normal_form(path);
}

JsonResult join(const Call& call) {
    auto paths = CallArgs(call, "join").strings("paths");
    if (!paths) return std::unexpected(paths.error());
    fs::path path;
    // An empty list leaves the path empty, which normal_form turns into ".".
    for (const auto& part : *paths) path /= to_native_path(part);
    return normal_form(path);
}

// All single-path commands share this step: they read "path" and strip its trailing separators
// before calling `body`.
JsonResult on_path(const Call& call, std::string_view command,
                   const std::function<JsonResult(const fs::path&)>& body) {
    auto path = CallArgs(call, command).string("path");
    if (!path) return std::unexpected(path.error());
    return body(without_trailing_separators(*path));
}

JsonResult basename(const Call& call) {
    const CallArgs args(call, "basename");
    auto ext = args.optional_string("ext");
    if (!ext) return std::unexpected(ext.error());
    // The lambda uses `ext`, which was read from the same call before it.
    return on_path(call, "basename", [&](const fs::path& path) -> JsonResult {
        auto name = from_native_path(path.filename());
        // A root such as "/" has an empty filename or is the separator itself.
        if (name.empty() || name == "/") return std::unexpected("the path has no last component");
        // The suffix is removed only from a longer name: "a.txt" with ext ".txt" gives "a", but
        // ".txt" stays ".txt".
        if (*ext && name.size() > (*ext)->size() && name.ends_with(**ext))
            name.resize(name.size() - (*ext)->size());
        return name;
    });
}

}  // namespace

std::string joined_path(std::string_view base, std::string_view name) {
    return from_native_path(to_native_path(base) / to_native_path(name));
}

CommandServer path_service(const ServiceHost& host) {
    // `host` is captured by reference, so the server must not outlive it.
    return [&host](std::string_view command, Call& call) {
        JsonResult result;
        if (command == "resolve_directory") {
            result = resolve_directory(call, host.app);
        } else if (command == "resolve") {
            result = resolve(call);
        } else if (command == "join") {
            result = join(call);
        } else if (command == "normalize") {
            result = on_path(call, command,
                             [](const fs::path& path) -> JsonResult { return normal_form(path); });
        } else if (command == "dirname") {
            result = on_path(call, command, [](const fs::path& path) -> JsonResult {
                // "/" has no relative part and "file" has no parent, so both are refused; "a/b"
                // gives "a".
                if (!path.has_relative_path() || !path.has_parent_path())
                    return std::unexpected("the path has no parent");
                return from_native_path(path.parent_path());
            });
        } else if (command == "extname") {
            result = on_path(call, command, [](const fs::path& path) -> JsonResult {
                const auto ext = from_native_path(path.extension());
                // std::filesystem gives "." for "file.", which has size 1 and is refused;
                // "a.tar.gz" gives "gz".
                if (ext.size() < 2) return std::unexpected("the path has no extension");
                return ext.substr(1);
            });
        } else if (command == "basename") {
            result = basename(call);
        } else if (command == "is_absolute") {
            result = on_path(call, command,
                             [](const fs::path& path) -> JsonResult { return path.is_absolute(); });
        } else {
            return false;
        }
        answer_with(call, result);
        return true;
    };
}

}  // namespace caseloom::shell::services
