// The resources that the build links into Windows executables, read back from this program's
// own file.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Looks the resource up in this executable's own module (a null module handle). It returns an
// empty view when the type and id are not found; otherwise it returns a view over the loaded
// bytes, sized by SizeofResource.
std::string_view resource(const wchar_t* type, WORD id) {
    const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = ::LoadResource(nullptr, found);
    return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(nullptr, found)};
}

std::wstring own_path() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

#pragma pack(push, 2)
// Matches the byte layout of a group icon resource. Packing at 2 keeps each entry at 14 bytes
// instead of 16, so a group of six takes 6 + 6 × 14 = 90 bytes.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Walks the six directory entries that follow the header. A width byte cannot hold 256, so 0
// stands for it. Each entry's id must name an RT_ICON resource whose size equals the entry's byte
// count and whose bytes begin with the PNG signature.
TEST(WindowsResources, TheIconGroupHoldsSixPngImagesInOrder) {
    const auto group = resource(RT_GROUP_ICON, 32512);
    ASSERT_GE(group.size(), sizeof(IconGroupHeader));
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
    ASSERT_EQ(header->count, 6);
    ASSERT_EQ(group.size(), sizeof(IconGroupHeader) + 6 * sizeof(IconGroupEntry));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
    const std::array<int, 6> sizes = {32, 16, 24, 48, 64, 256};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i].width == 0 ? 256 : entries[i].width, sizes[i]);
        EXPECT_EQ(entries[i].bits, 32);
        EXPECT_EQ(entries[i].id, i + 1);
        const auto image = resource(RT_ICON, entries[i].id);
        EXPECT_EQ(image.size(), entries[i].bytes);
        EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n")) << "image " << i + 1;
    }
}

// The checks are plain substring searches on the raw manifest text, so a change of quoting or
// spacing in these elements fails them too.
TEST(WindowsResources, TheManifestAsksForTheCommonControlsAndLongPathsAndNothingElse) {
    const auto manifest = resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string_view::npos);
    EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string_view::npos);
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string_view::npos);
    EXPECT_EQ(manifest.find("dpiAware"), std::string_view::npos);
}

TEST(WindowsResources, TheVersionBlockNamesTheProgram) {
    const std::wstring path = own_path();
    DWORD ignored = 0;
    // The size query comes first; a zero size means there is no version resource, and the
    // assertion stops the test there.
    std::vector<char> block(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(
        ::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG(1, 0) puts 1 in the low word and 0 in the high word, so the most significant DWORD
    // reads as major 0, minor 1.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0));  // 0.1
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);              // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileVersion", L"0.1.0"},    {L"ProductVersion", L"0.1.0"},
        {L"ProductName", L"Caseloom"}, {L"FileDescription", L"Caseloom"},
        {L"CompanyName", L"caseloom"},
    };
    for (const auto& [name, expected] : strings) {
        wchar_t* value = nullptr;
        // 000004b0 is the language-neutral, Unicode string table. The key is narrowed character by
        // character for the failure message only, which holds for these ASCII names.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
        ASSERT_TRUE(
            ::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
            << "no " << std::string(key.begin(), key.end());
        EXPECT_EQ(std::wstring(value), expected);
    }
}

}  // namespace
