// Path text rules; pure functions, so the Windows rules are tested on every system.
#include "platform/paths.hpp"

#include "platform/utf8.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace caseloom::platform {
namespace {

// Decides which characters separate components: '/' always, and '\' too when windows is set, so
// the Windows rules run on every system.
struct Style {
    bool windows;
    bool is_separator(char c) const { return c == '/' || (windows && c == '\\'); }
};

// A path split into its prefix (drive or network share), root flag and components.
struct Components {
    std::string prefix;  // "C:" or "\\server\share" (Windows only), else empty
    // Set only for a drive prefix such as "C:", whose letter compares case-insensitively; a share
    // prefix compares as exact text.
    bool drive_prefix = false;
    bool has_root = false;
    std::vector<std::string_view> parts;
};

// Reads the prefix (Windows only), then the root flag, then the components between runs of
// separators. With windows, "c:\a\.\b\" gives prefix "c:", has_root set and parts {"a", "b"}: the
// "." is dropped and the trailing separator adds no part.
Components split(std::string_view path, Style style) {
    Components result;
    std::size_t i = 0;
    if (style.windows) {
        if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) &&
            path[1] == ':') {
            result.prefix = std::string(path.substr(0, 2));
            result.drive_prefix = true;
            i = 2;
        } else if (path.size() >= 2 && style.is_separator(path[0]) && style.is_separator(path[1])) {
            // \\server\share: server and share names compare, not the separators between.
            std::size_t end = 2;
            while (end < path.size() && !style.is_separator(path[end])) ++end;
            // For "//srv/sh/x" the server is "srv" and the share is "sh". The prefix is rebuilt
            // with backslashes as \\srv\sh, so either separator gives the same prefix. i then
            // stops at the "/" before "x", which sets has_root.
            const std::string_view server = path.substr(2, end - 2);
            // The min keeps a path that ends after the server name, such as "//srv", in range: the
            // share is then empty.
            const std::size_t share_start = std::min(end + 1, path.size());
            end = share_start;
            while (end < path.size() && !style.is_separator(path[end])) ++end;
            result.prefix = "\\\\" + std::string(server) + "\\" +
                            std::string(path.substr(share_start, end - share_start));
            i = end;
        }
    }
    if (i < path.size() && style.is_separator(path[i])) result.has_root = true;
    bool first = true;
    while (i < path.size()) {
        while (i < path.size() && style.is_separator(path[i])) ++i;
        const std::size_t start = i;
        while (i < path.size() && !style.is_separator(path[i])) ++i;
        // This is reached only when separators ran to the end of the text, so trailing separators
        // produce no empty component.
        if (i == start) break;
        const std::string_view part = path.substr(start, i - start);
        // "." counts only at the very start of a relative path.
        const bool keep_dot = first && !result.has_root && result.prefix.empty();
        if (part != "." || keep_dot) result.parts.push_back(part);
        first = false;
    }
    return result;
}

// Two paths without a prefix compare equal here. A drive never equals a share, and "c:" equals
// "C:".
bool prefixes_equal(const Components& a, const Components& b) {
    if (a.drive_prefix != b.drive_prefix || a.prefix.size() != b.prefix.size()) return false;
    if (!a.drive_prefix) return a.prefix == b.prefix;
    return std::tolower(static_cast<unsigned char>(a.prefix[0])) ==
           std::tolower(static_cast<unsigned char>(b.prefix[0]));
}

bool equal_by(std::string_view a, std::string_view b, Style style) {
    const Components ca = split(a, style);
    const Components cb = split(b, style);
    // ".." stays a component and is never resolved, so "a/../b" and "b" are unequal.
    return prefixes_equal(ca, cb) && ca.has_root == cb.has_root && ca.parts == cb.parts;
}

std::string last_by(std::string_view path, Style style) {
    const Components c = split(path, style);
    // ".." and a leading "." are no normal components, so "a/.." and "." give empty text, while
    // "/a/b/" gives "b".
    if (c.parts.empty() || c.parts.back() == ".." || c.parts.back() == ".") return {};
    return std::string(c.parts.back());
}

}  // namespace

std::string path_text(std::string_view path) {
    return to_valid_utf8(path);
}

bool names_no_file(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

constexpr Style native_style{native_separator == '\\'};

std::string join_path(std::string_view base, std::string_view name) {
    // Other systems add '/' unless base is empty or ends in one: "a" and "b" give "a/b", and ""
    // and "b" give "b".
    if constexpr (native_style.windows) return windows::join_path(base, name);
    std::string out(base);
    if (!out.empty() && out.back() != native_separator) out.push_back(native_separator);
    out.append(name);
    return out;
}

std::string last_component(std::string_view path) {
    return last_by(path, native_style);
}

bool paths_equal(std::string_view a, std::string_view b) {
    return equal_by(a, b, native_style);
}

namespace windows {

std::string join_path(std::string_view base, std::string_view name) {
    std::string out(base);
    // "C:" joined with "x" stays "C:x", a path relative to that drive's current folder, so no
    // separator is put between them.
    const bool bare_drive =
        base.size() == 2 && std::isalpha(static_cast<unsigned char>(base[0])) && base[1] == ':';
    if (!out.empty() && out.back() != '\\' && out.back() != '/' && !bare_drive) out.push_back('\\');
    out.append(name);
    return out;
}

std::string last_component(std::string_view path) {
    return last_by(path, Style{true});
}

bool paths_equal(std::string_view a, std::string_view b) {
    return equal_by(a, b, Style{true});
}

}  // namespace windows

}  // namespace caseloom::platform
