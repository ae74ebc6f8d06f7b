// Turns the configuration (config/app.json), the grant set (config/grants.json) and the
// manifests (config/manifests.json) into the C++ data that build_app_context assembles; decodes
// the program icon's 32-pixel image for the default window icon.
//
//   caseloom-gen-context <app.json> <grants.json> <manifests.json> <project root> <output .cpp>
#include "platform/result.hpp"
#include "tools/codegen/cpp_literal.hpp"
#include "tools/context_gen/grant_resolution.hpp"
#include "tools/context_gen/manifests.hpp"
#include "tools/context_gen/window_icon.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;
using caseloom::codegen::json_expression;
using caseloom::codegen::string_literal;
using caseloom::codegen::string_view_literal;
using Ordered = nlohmann::ordered_json;

namespace {

// Carries an error message out of any depth of generation to main, which prints it and exits with
// status 1.
struct Failure {
    std::string message;
};

template <typename T>
T need(caseloom::result<T> value) {
    // Unwraps a result or throws its error as a Failure, so generate can chain the readers and
    // resolvers without checking each one.
    if (!value) throw Failure{value.error()};
    return std::move(*value);
}

bool is_identifier(const std::string& key) {
    // Keys become member names in generated C++, so only lowercase letters, digits and underscores
    // are allowed, and the first character may not be a digit. "min_width" passes; "minWidth" and
    // "2x" are rejected.
    return !key.empty() && !(key[0] >= '0' && key[0] <= '9') &&
           key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

// A configuration value as the right-hand side of an assignment to a settings field.
std::string field_value(const std::string& where, const Ordered& value) {
    // Strings become escaped literals, null becomes std::nullopt, integers print as written, and
    // arrays may hold only strings. Floating-point numbers and objects reach the default case and
    // fail, naming the `where` path, such as "windows.title".
    switch (value.type()) {
        case Ordered::value_t::string:
            return string_literal(value.get<std::string>());
        case Ordered::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Ordered::value_t::null:
            return "std::nullopt";
        case Ordered::value_t::number_integer:
        case Ordered::value_t::number_unsigned:
            return value.dump();
        case Ordered::value_t::array: {
            std::string out = "{";
            for (const auto& item : value) {
                if (!item.is_string()) throw Failure{where + ": only lists of texts are settings"};
                out += string_literal(item.get<std::string>()) + ", ";
            }
            // ["a", "b"] gives {"a", "b", }; a braced list accepts the trailing comma.
            return out + "}";
        }
        default:
            throw Failure{where + ": not a settings value"};
    }
}

// "<target>.<key> = <value>;" for each member; the members are named after the fields.
std::string assignments(const std::string& where, const Ordered& section, const std::string& target,
                        std::initializer_list<std::string_view> skip = {}) {
    std::string out;
    // Keys arrive in file order because the configuration is read as ordered_json, so the
    // statements follow the file.
    for (const auto& [key, value] : section.items()) {
        // Skipped keys are emitted elsewhere; the package version is one.
        if (std::ranges::find(skip, key) != skip.end()) continue;
        if (!is_identifier(key)) throw Failure{where + ": " + key + " is not a field name"};
        // For identity key "name" with value "Notes", this produces `    settings.name =
        // "Notes";`.
        out += "    " + target + "." + key + " = " + field_value(where + "." + key, value) + ";\n";
    }
    return out;
}

// Names of the generated arrays; equal lists of texts share one array.
class ArrayNames {
  public:
    // One counter names every generated array: text lists, permission tables and set tables alike.
    // The names a0, a1, … therefore never clash within one output.
    std::string next() { return "a" + std::to_string(count_++); }
    // Maps a list's content to its array name, so equal lists are declared once.
    std::map<std::vector<std::string>, std::string> text_arrays;

  private:
    int count_ = 0;
};

// A named array of string_views, written to `decls` once; its name, or "{}" when empty.
std::string text_array(std::string& decls, ArrayNames& names,
                       const std::vector<std::string>& texts) {
    // An empty list gets no array, because an array of unknown size with an empty initialiser is
    // ill-formed. The caller gets an empty brace list instead.
    if (texts.empty()) return "{}";
    // try_emplace inserts an empty name on first sight. A list seen before returns the name it was
    // given then.
    const auto [known, inserted] = names.text_arrays.try_emplace(texts);
    if (!inserted) return known->second;
    // The declaration lands in `decls`, which the output places ahead of the tables that use the
    // name.
    known->second = names.next();
    decls += "constexpr std::string_view " + known->second + "[] = {";
    for (const auto& text : texts) decls += string_view_literal(text) + ", ";
    decls += "};\n";
    return known->second;
}

std::vector<std::string> dumps(const std::vector<nlohmann::json>& values) {
    std::vector<std::string> texts;
    for (const auto& value : values) texts.push_back(value.dump());
    return texts;
}

std::string optional_texts(std::string& decls, ArrayNames& names,
                           const std::optional<std::vector<nlohmann::json>>& values) {
    // An absent list stays std::nullopt, while a present but empty list becomes an empty span. The
    // two cases stay distinct in the generated table.
    if (!values) return "std::nullopt";
    return "std::span<const std::string_view>(" + text_array(decls, names, dumps(*values)) + ")";
}

// The manifest table; the arrays it refers to go to `decls`.
std::string emit_manifests(const caseloom::context_gen::Manifests& manifests, std::string& decls,
                           ArrayNames& names) {
    // Each manifest contributes one table row. Its permission and set rows are first collected as
    // text and declared as named arrays in `decls`, since the row refers to them by name.
    std::string table = "constexpr shell::PermissionManifest manifest_table[] = {\n";
    for (const auto& [name, manifest] : manifests) {
        std::string permissions;
        for (const auto& [id, p] : manifest.permissions) {
            permissions += "    {" + string_view_literal(id) + ", " +
                           text_array(decls, names, p.allowed_commands) + ", " +
                           text_array(decls, names, p.denied_commands) + ", " +
                           optional_texts(decls, names, p.allowed_scope) + ", " +
                           optional_texts(decls, names, p.denied_scope) + "},\n";
        }
        std::string sets;
        for (const auto& [id, members] : manifest.sets) {
            sets += "    {" + string_view_literal(id) + ", \"\", " +
                    text_array(decls, names, members) + "},\n";
        }
        // A manifest without permissions or sets refers to {} instead of an empty array, for the
        // same reason as in text_array.
        std::string permission_array = "{}";
        if (!permissions.empty()) {
            permission_array = names.next();
            decls += "constexpr shell::PermissionDef " + permission_array + "[] = {\n" +
                     permissions + "};\n";
        }
        std::string set_array = "{}";
        if (!sets.empty()) {
            set_array = names.next();
            decls += "constexpr shell::PermissionSetDef " + set_array + "[] = {\n" + sets + "};\n";
        }
        // The default members become a set row named "default" inside the manifest row itself, not
        // among the named sets.
        table += "    {" + string_view_literal(name) + ", {\"default\", \"\", " +
                 text_array(decls, names, manifest.default_members) + "}, " + permission_array +
                 ", " + set_array + "},\n";
    }
    return table + "};\n\n";
}

// The rows of one grant table as `<name>_rows`, or nothing when it is empty.
std::string emit_grant_rows(
    const std::string& name,
    const std::map<std::string, std::vector<caseloom::context_gen::Grant>>& table,
    std::string& decls, ArrayNames& names) {
    std::string rows;
    // One row is written per grant, so a command granted for two remote URLs gives two rows.
    for (const auto& [command, grants] : table) {
        for (const auto& grant : grants) {
            rows += "    {" + string_view_literal(command) + ", " +
                    string_view_literal(grant.remote_url) + ", " +
                    text_array(decls, names, grant.windows) + ", " +
                    text_array(decls, names, grant.webviews) + ", " + std::to_string(grant.scope) +
                    "},\n";
        }
    }
    // An empty table yields no declaration at all, and grant_accessor then returns an empty span.
    return rows.empty() ? std::string()
                        : "constexpr GrantRow " + name + "_rows[] = {\n" + rows + "};\n";
}

std::string grant_accessor(const std::string& name, const std::string& rows) {
    return "std::span<const GrantRow> " + name + "() { return " +
           (rows.empty() ? "{}" : name + "_rows") + "; }\n";
}

std::string scope_values(const caseloom::context_gen::Scope& scope) {
    // Scope values are written as JSON-building expressions, the allowed list first and then the
    // denied list, each element followed by a comma.
    std::string out = "shell::ScopeValues{{";
    for (const auto& value : scope.allowed) out += json_expression(value) + ", ";
    out += "}, {";
    for (const auto& value : scope.denied) out += json_expression(value) + ", ";
    return out + "}}";
}

std::string generate(const fs::path& app_file, const fs::path& grants_file,
                     const fs::path& manifests_file, const fs::path& root) {
    // Files are parsed as ordered_json so that the generated assignments keep the configuration's
    // key order. Parse errors become Failures that name the file.
    const auto read_json = [](const fs::path& path) {
        std::ifstream in(path);
        if (!in) throw Failure{"cannot read " + path.string()};
        try {
            return Ordered::parse(in);
        } catch (const nlohmann::json::exception& error) {
            throw Failure{path.string() + ": " + error.what()};
        }
    };
    const Ordered app = read_json(app_file);
    // Converts ordered_json to the plain json type that the resolvers and json_expression take, by
    // dumping it and parsing it again.
    const auto plain = [](const Ordered& value) { return nlohmann::json::parse(value.dump()); };
    const auto manifests =
        need(caseloom::context_gen::expand_manifests(plain(read_json(manifests_file))));
    const auto resolution =
        need(caseloom::context_gen::resolve_grants(plain(read_json(grants_file)), manifests));
    // The icon path in app.json is relative to the project root argument.
    const auto icon = need(
        caseloom::context_gen::decode_icon_32(root / app.at("program_icon").get<std::string>()));

    std::string out =
        "// Generated from config/ by caseloom-gen-context when the program is built. Do not "
        "edit.\n"
        "#include \"src/context/context_data.hpp\"\n\n"
        "namespace caseloom::context::generated {\n\n";

    // at() throws a json exception when a section such as "identity" is absent.
    out += "void set_identity(shell::AppSettings& settings) {\n" +
           assignments("identity", app.at("identity"), "settings") + "}\n\n";

    out +=
        "std::vector<shell::WindowSettings> windows() {\n"
        "    std::vector<shell::WindowSettings> windows;\n";
    for (const auto& window : app.at("windows")) {
        out += "    {\n    shell::WindowSettings window;\n" +
               assignments("windows", window, "window") +
               "    windows.push_back(std::move(window));\n    }\n";
    }
    out += "    return windows;\n}\n\n";

    const Ordered& build = app.at("build");
    out += "constexpr std::string_view dev_server_address = " +
           string_view_literal(build.at("dev_server_address").get<std::string>()) + ";\n";
    out += "constexpr std::string_view page_folder = " +
           string_view_literal(build.at("page_folder").get<std::string>()) + ";\n\n";

    out += "void set_security(shell::SecuritySettings& security) {\n" +
           assignments("security", app.at("security"), "security") + "}\n\n";
    out += "void set_packaging(shell::PackagingSettings& packaging) {\n" +
           assignments("packaging", app.at("packaging"), "packaging") + "}\n\n";

    out += "shell::PluginSettings plugin_settings() {\n    shell::PluginSettings plugins;\n";
    for (const auto& [name, value] : app.at("plugins").items()) {
        out += "    plugins.emplace(" + string_literal(name) + ", " +
               json_expression(plain(value)) + ");\n";
    }
    out += "    return plugins;\n}\n\n";

    const Ordered& package = app.at("package");
    out += "void set_package(shell::PackageDetails& package) {\n" +
           assignments("package", package, "package", {"version"}) + "}\n";
    out += "constexpr std::string_view package_version = " +
           string_view_literal(package.at("version").get<std::string>()) + ";\n\n";

    // 4096 bytes is 32 × 32 pixels × 4 bytes each.
    out += "namespace {\n\nalignas(16) constexpr std::uint8_t window_icon_pixels[4096] = {\n" +
           caseloom::codegen::byte_list(icon) + "};\n\n";
    std::string decls;
    ArrayNames names;
    // Manifests and grant rows share `decls` and `names`, so a list used by both is declared once.
    // All declarations are collected before any table is appended.
    const std::string manifest_table = emit_manifests(manifests, decls, names);
    const std::string allowed_rows =
        emit_grant_rows("allowed_grants", resolution.allowed, decls, names);
    const std::string denied_rows =
        emit_grant_rows("denied_grants", resolution.denied, decls, names);
    out += decls + "\n" + manifest_table + allowed_rows + denied_rows;
    out += "\n}  // namespace\n\n";
    out +=
        "std::span<const std::uint8_t, 4096> window_icon_rgba() { return window_icon_pixels; }\n\n";
    out += "std::span<const shell::PermissionManifest> manifests() { return manifest_table; }\n\n";
    out += grant_accessor("allowed_grants", allowed_rows) +
           grant_accessor("denied_grants", denied_rows) + "\n";

    out +=
        "std::map<std::uint64_t, shell::ScopeValues> command_scopes() {\n"
        "    std::map<std::uint64_t, shell::ScopeValues> scopes;\n";
    for (const auto& [number, scope] : resolution.command_scopes) {
        out +=
            "    scopes.emplace(" + std::to_string(number) + "u, " + scope_values(scope) + ");\n";
    }
    out += "    return scopes;\n}\n\n";
    out +=
        "std::map<std::string, shell::ScopeValues, std::less<>> global_scopes() {\n"
        "    std::map<std::string, shell::ScopeValues, std::less<>> scopes;\n";
    for (const auto& [plugin, scope] : resolution.global_scopes) {
        out += "    scopes.emplace(" + string_literal(plugin) + ", " + scope_values(scope) + ");\n";
    }
    out += "    return scopes;\n}\n\n}  // namespace caseloom::context::generated\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name plus five arguments; any other count is a usage error with exit status 2.
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: caseloom-gen-context <app.json> <grants.json> <manifests.json> "
                     "<project root> <output .cpp>\n");
        return 2;
    }
    try {
        std::string error;
        // generate finishes before anything is written, so a failure leaves an existing output
        // file untouched.
        if (!caseloom::codegen::write_if_changed(
                argv[5], generate(argv[1], argv[2], argv[3], argv[4]), error)) {
            throw Failure{error};
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "caseloom-gen-context: %s\n", failure.message.c_str());
        return 1;
    } catch (const nlohmann::json::exception& error) {
        std::fprintf(stderr, "caseloom-gen-context: %s\n", error.what());
        return 1;
    }
    return 0;
}
