// Discovery over names from disk: installation folders under ProgramFiles and preferences
// folders under APPDATA with any names a Linux folder can have (invalid UTF-8 included), made
// as real folders. The scan finds one record per installation folder and executable, or says
// that it found none; its answer is JSON that reads back to the same records; each preferences
// path is one of the folders made. Input: one folder a line, its first byte saying where it goes
// (bit 3: a preferences folder, else an installation folder) and which executables it holds
// (bits 0–2).
#include "fuzz_input.hpp"
#include "no_events.hpp"
#include "platform/utf8.hpp"
#include "shell/core/json_read.hpp"
#include "shell/core/runtime.hpp"
#include "src/commands/discovery.hpp"
#include "src/commands/records.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using namespace caseloom;
namespace fs = std::filesystem;

constexpr std::array<std::string_view, 3> executables = {
    "Zantrel.exe", "Zantrel Crewfarm Server.exe", "Zantrel Crewfarm Client.exe"};
constexpr std::size_t max_folders = 12;

fs::path root;

bool is_folder_name(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Folders made and removed at every input: in memory where the system offers it.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/caseloom-discovery-fuzz-XXXXXX";
    root = mkdtemp(pattern.data());
    std::atexit([] { fs::remove_all(root); });
    setenv("ProgramFiles", (root / "Program Files").c_str(), 1);
    setenv("APPDATA", (root / "AppData").c_str(), 1);
    // The scan's trace lines would drown the fuzzer's own output.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static shell::Runtime runtime(1);
    static const auto events = std::make_shared<fuzz::NoEvents>();
    const fs::path program_files = root / "Program Files";
    const fs::path prefs_root = root / "AppData" / "Velmora";
    fs::remove_all(program_files);
    fs::remove_all(root / "AppData");
    fs::create_directories(program_files);
    fs::create_directories(prefs_root);

    std::size_t expected = 0;
    std::set<std::string> prefs_paths;
    std::string_view rest = fuzz::as_text(data, size);
    for (std::size_t made = 0; !rest.empty() && made < max_folders; ++made) {
        const auto [line, after] = fuzz::split_once(rest, '\n');
        rest = after;
        if (line.empty()) continue;
        const auto kind = static_cast<unsigned char>(line.front());
        const std::string name(line.substr(1));
        if (!is_folder_name(name)) continue;
        const fs::path folder = (kind & 8 ? prefs_root : program_files) / name;
        std::error_code error;
        if (!fs::create_directory(folder, error)) continue;  // made already
        if (kind & 8) {
            prefs_paths.insert(platform::to_valid_utf8(folder.string()));
            continue;
        }
        for (std::size_t i = 0; i < executables.size(); ++i) {
            if (!(kind & (1u << i))) continue;
            std::ofstream(folder / executables[i]).put('x');
            if (name.starts_with("Velmora Zantrel")) ++expected;
        }
    }

    const auto found = scan_ztl_installations(shell::ShellHandle(events, runtime));
    if (!found) {
        fuzz::require(expected == 0 && found.error() == "No Zantrel installations found.");
        return 0;
    }
    fuzz::require(found->size() == expected);
    const std::string json = write_installations_json(*found);
    fuzz::require(platform::is_valid_utf8(json));
    const auto read = shell::json::read(json);
    fuzz::require(read && read->is_array() && read->size() == found->size());
    for (std::size_t i = 0; i < found->size(); ++i) {
        const ZtlInstallation& installation = (*found)[i];
        const auto back = read_installation_json((*read)[i]);
        fuzz::require(back && *back == installation);
        fuzz::require(installation.app_data_path.empty() ||
                      prefs_paths.contains(installation.app_data_path));
    }
    return 0;
}
