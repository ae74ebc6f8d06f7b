// The base folders of the path service on Windows: the user's known folders.
#include "platform/result.hpp"
#include "shell/services/path_service.hpp"

#include "platform/wide_win32.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

namespace caseloom::shell::services {
namespace {

namespace fs = std::filesystem;

// SHGetKnownFolderPath's buffer must be freed with CoTaskMemFree whether or not the call succeeds,
// so the folder is copied out first and the buffer freed on both outcomes.
result<fs::path> known_folder(const KNOWNFOLDERID& id, std::string_view name) {
    wchar_t* path = nullptr;
    const HRESULT found = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    fs::path folder = SUCCEEDED(found) ? fs::path(path) : fs::path();
    ::CoTaskMemFree(path);
    if (!SUCCEEDED(found))
        return std::unexpected("the " + std::string(name) + " folder is not set");
    return folder;
}

result<std::string> text(const result<fs::path>& folder) {
    if (!folder) return std::unexpected(folder.error());
    return platform::from_wide(folder->native());
}

result<std::string> below(const KNOWNFOLDERID& id, std::string_view name,
                          std::initializer_list<std::string_view> parts) {
    auto folder = known_folder(id, name);
    if (!folder) return std::unexpected(folder.error());
    // Each part becomes a path through a UTF-8 u8string, so an identifier outside ASCII converts
    // as UTF-8 and not through the narrow code page.
    for (const auto part : parts) *folder /= fs::path(std::u8string(part.begin(), part.end()));
    return text(*folder);
}

result<std::string> executable_dir() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the name was cut to fit the buffer, so it fails the same way as
    // 0.
    if (length == 0 || length == MAX_PATH)
        return std::unexpected("the program's folder is unknown");
    return text(fs::path(path).parent_path());
}

std::string temp_dir() {
    wchar_t path[MAX_PATH + 1] = {};
    // GetTempPathW returns the count of characters written, which sizes the wstring; a 0 on
    // failure gives an empty path.
    fs::path folder(std::wstring(path, ::GetTempPathW(MAX_PATH + 1, path)));
    return platform::from_wide(folder.native().ends_with(L'\\') && folder.has_relative_path()
                                   ? folder.parent_path().native()
                                   : folder.native());
}

}  // namespace

// The same codes as on Linux, mapped to known folders: 2 and 5 share local app data, 3 and 4
// roaming, 13 and 14 the identifier under roaming, 15 and 16 under local. Codes 19, 20 and 22
// always fail here, and unknown codes fail naming the code.
result<std::string> base_directory(std::int64_t code, const AppIdentity& app) {
    const std::string_view id = app.identifier;
    switch (code) {
        case 1:
            return below(FOLDERID_Music, "Audio", {});
        case 2:
        case 5:
            return below(FOLDERID_LocalAppData, "LocalAppData", {});
        case 3:
        case 4:
            return below(FOLDERID_RoamingAppData, "RoamingAppData", {});
        case 6:
            return below(FOLDERID_Documents, "Document", {});
        case 7:
            return below(FOLDERID_Downloads, "Download", {});
        case 8:
            return below(FOLDERID_Pictures, "Picture", {});
        case 9:
            return below(FOLDERID_Public, "Public", {});
        case 10:
            return below(FOLDERID_Videos, "Video", {});
        case 11:
            return executable_dir();
        case 12:
            return temp_dir();
        case 13:
        case 14:
            return below(FOLDERID_RoamingAppData, "RoamingAppData", {id});
        case 15:
        case 16:
            return below(FOLDERID_LocalAppData, "LocalAppData", {id});
        case 17:
            // Code 17 is LocalAppData, then the identifier, then logs.
            return below(FOLDERID_LocalAppData, "LocalAppData", {id, "logs"});
        case 18:
            return below(FOLDERID_Desktop, "Desktop", {});
        case 19:
            return std::unexpected("there is no bin folder on Windows");
        case 20:
            return std::unexpected("there is no fonts folder of the user on Windows");
        case 21:
            return below(FOLDERID_Profile, "Home", {});
        case 22:
            return std::unexpected("there is no runtime folder on Windows");
        case 23:
            return below(FOLDERID_Templates, "Template", {});
        default:
            return std::unexpected("unknown folder code " + std::to_string(code));
    }
}

}  // namespace caseloom::shell::services
