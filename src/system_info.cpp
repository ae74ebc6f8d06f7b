/*
 * Implements the immediate commands: the user name and home or profile folders read from the
 * environment, and system reports made with msinfo32 or system_profiler. Every failure becomes an
 * error text in the result, except writing the macOS report to the Desktop, whose failures only
 * reach stderr and leave the command successful. quoted_for_display makes a user name that is not
 * valid text readable in an error message: it keeps runs of well-formed UTF-8 and writes every
 * other byte in hex.
 */
#include "src/system_info.hpp"
#include "platform/result.hpp"

#include "platform/console.hpp"
#include "platform/env.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/utf8.hpp"
#include "shell/json_text.hpp"

#include <fstream>

namespace caseloom {
namespace {

// A value that is not valid text, shown between double quotation marks: the valid characters
// escaped as in the program's JSON strings, DEL and the C1 controls as \u00xx too, every other
// byte as \xHH.
std::string quoted_for_display(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    while (!bytes.empty()) {
        // run grows over consecutive well-formed characters and stops at the first ill-formed one,
        // which the branch below writes alone. The bytes 61 FF 62 come out as "a\xFFb".
        std::size_t run = 0;
        while (run < bytes.size()) {
            const platform::DecodedCodePoint decoded = platform::decode_code_point(bytes, run);
            if (!decoded.well_formed) break;
            run += decoded.length;
        }
        if (run > 0) {
            const std::string quoted = shell::json::quote_escaping_controls(bytes.substr(0, run));
            // quote_escaping_controls returns its text already quoted; skipping its first and last
            // character keeps only the escaped content, inside the single pair of quotes this
            // function adds.
            out.append(quoted, 1, quoted.size() - 2);
            bytes.remove_prefix(run);
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes.front());
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
        bytes.remove_prefix(1);
    }
    out += '"';
    return out;
}

void write_report_file(const std::string& path, const std::string& report) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        platform::write_stderr_line("Failed to create macOS system info file.");
        return;
    }
    file.write(report.data(), static_cast<std::streamsize>(report.size()));
    // Flushing before the check lets a failed write show in the stream state; open and write
    // failures print different lines, and the caller returns the report either way.
    file.flush();
    if (!file) platform::write_stderr_line("Failed to write macOS system info to file.");
}

}  // namespace

result<std::string> get_os_username() {
    platform::EnvValue name = platform::read_env("USERNAME");
    switch (name.state) {
        case platform::EnvValue::State::text:
            return std::move(name.value);
        case platform::EnvValue::State::missing:
            return std::unexpected("Failed to get USERNAME: environment variable not found");
        case platform::EnvValue::State::not_text:
            // A value that is not text falls through to the error below, which shows its raw bytes
            // through quoted_for_display.
            break;
    }
    return std::unexpected("Failed to get USERNAME: environment variable was not valid unicode: " +
                           quoted_for_display(name.value));
}

std::string get_home_dir_path() {
    // When env_text gives nothing, a fixed placeholder path is returned rather than an error; the
    // same holds for USERPROFILE below.
    return platform::env_text("HOME").value_or("/Users/username");
}

std::string get_user_profile_path() {
    return platform::env_text("USERPROFILE").value_or("C:\\Users\\username");
}

result<std::string> generate_system_info_windows() {
    const auto profile = platform::env_text("USERPROFILE");
    if (!profile) return std::unexpected("Could not find USERPROFILE path");
    const std::string report_path =
        platform::join_path(platform::join_path(*profile, "Desktop"), "MSInfo32.txt");

    // msinfo32 writes the report file itself; a process that could not be run and a non-zero exit
    // produce different errors.
    const auto exit_code = platform::run_and_wait("msinfo32", {"/report", report_path});
    if (!exit_code) return std::unexpected("Failed to execute msinfo32: " + exit_code.error());
    if (*exit_code != 0) return std::unexpected("msinfo32 failed to complete");
    return "System information saved to " + report_path;
}

result<std::string> generate_system_info_mac() {
    auto run = platform::run_captured(
        "system_profiler",
        {"SPHardwareDataType", "SPSoftwareDataType", "SPDisplaysDataType", "SPStorageDataType"});
    if (!run) return std::unexpected("Failed to execute system_profiler: " + run.error());
    if (run->exit_code != 0) return std::unexpected("system_profiler failed to complete");
    // The output is returned as text, so invalid UTF-8 fails the command before any file is
    // written.
    if (!platform::is_valid_utf8(run->out))
        return std::unexpected("Failed to parse system_profiler output");

    // Without HOME no file is written, but the output is still returned.
    if (const auto home = platform::env_text("HOME"))
        write_report_file(
            platform::join_path(platform::join_path(*home, "Desktop"), "SystemInfo.txt"), run->out);
    return std::move(run->out);
}

}  // namespace caseloom
