/*
 * Checks how version texts become sort keys and how installations are ordered by those keys. The
 * cases show three kinds of key. A first component of at least four digits, starting with 2 and
 * fitting in 32 unsigned bits, is a year. "R", an optional "+" and digits that fit in 32 bits make
 * a release. Anything else is unrecognised. sorts_before puts years first, then releases, then the
 * rest, with larger numbers first within a kind. Keys that compare equal never sort before each
 * other. sort_installations_by_version applies this order stably, so records with equal keys keep
 * their input order.
 */
#include "src/commands/version_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace caseloom {

// Found by the test framework through the key's namespace, for readable failures.
void PrintTo(const VersionKey& key, std::ostream* os) {
    // Looked up by the kind's integer value, so a failing expectation prints e.g. "Year 2024" or
    // "Release 25" rather than the key's raw bytes.
    static constexpr const char* kinds[] = {"Year", "Release", "Unrecognised"};
    *os << kinds[static_cast<int>(key.kind)] << ' ' << key.number;
}

namespace {

// One table row: a version text and the key version_sort_key must give for it.
struct KeyCase {
    std::string version;
    VersionKey key;
};

// Only the first dot-separated component is read. "2024.4.0" and "2024" both give year(2024),
// while trailing letters, spaces or a leading dot or space make the text unrecognised.
TEST(VersionSortKey, ReadsTheFirstComponent) {
    const auto year = VersionKey::year;
    const auto release = VersionKey::release;
    // Every unrecognised case compares equal to this one value, so the number such a key carries
    // never matters.
    const VersionKey none = VersionKey::unrecognised();
    const std::vector<KeyCase> cases = {
        {"2024", year(2024)},
        {"2024.1", year(2024)},
        {"2024.4.0", year(2024)},
        {"2025.0.1", year(2025)},
        {"20241", year(20241)},
        {"2999999999", year(2999999999u)},  // ten digits, above the signed 32-bit range
        {"2000000000", year(2000000000u)},
        {"202", none},
        {"2024a", none},
        {"2024 2", none},
        {"24294967295", none},  // eleven digits: above 32 bits
        {"4294967296", none},   // first digit not 2: never a year, and no "R" either
        {" 2024", none},
        {".2024", none},
        {"", none},
        {"4096", none},
        {"2\xE2\x82\xAC", none},  // four bytes, but not digits
        {"R25", release(25)},
        {"R025", release(25)},
        {"R+25", release(25)},
        {"R25.1", release(25)},
        {"R4294967295", release(4294967295u)},
        {"R0", release(0)},
        {"R", none},
        {"R+", none},
        {"R++25", none},
        {"R-25", none},
        {"R 25", none},
        {"R25a", none},
        {"R4294967296", none},
        {"r25", none},
        {"Velmora Zantrel", none},
        {"S24", none},
        {"2R25", none},  // year-like length test wins: no release read
    };
    // The version text goes into the failure message because keys alone do not show which row
    // failed.
    for (const KeyCase& c : cases)
        EXPECT_EQ(version_sort_key(c.version), c.key) << "version \"" << c.version << "\"";
}

TEST(VersionSortKey, OrdersYearsThenReleasesThenTheRest) {
    // Compares keys only: "2024" and "2024.1" both become year(2024), so neither sorts before the
    // other.
    const auto before = [](const char* a, const char* b) {
        return sorts_before(version_sort_key(a), version_sort_key(b));
    };
    EXPECT_TRUE(before("2025", "2024"));
    // Years compare as numbers, not as text: 20241 is larger than 2025, so it sorts first even
    // though "20241" < "2025" as strings.
    EXPECT_TRUE(before("20241", "2025"));
    EXPECT_TRUE(before("2000", "R99"));
    EXPECT_TRUE(before("R26", "R25"));
    EXPECT_TRUE(before("R0", "S24"));
    EXPECT_FALSE(before("2024", "2024.1"));
    EXPECT_FALSE(before("2024.1", "2024"));
    EXPECT_FALSE(before("S24", "Velmora Zantrel"));
    EXPECT_FALSE(before("Velmora Zantrel", "S24"));
    // Kind outranks number: a release never sorts before a year, however small the year.
    EXPECT_FALSE(before("R25", "2000"));
    // Unsigned comparison: the largest 32-bit year still comes first.
    EXPECT_TRUE(before("2999999999", "2147483648"));
}

// Builds a record whose other fields are fixed, so records differ only by version and launch type
// and compare equal exactly when those match.
ZtlInstallation record(std::string version, LaunchType type = LaunchType::ZTL) {
    return {std::move(version), "exe", "", type};
}

std::vector<std::string> versions_of(const std::vector<ZtlInstallation>& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.version);
    return out;
}

// "2024" and "2024.1" share year(2024) and stay in input order; "Velmora Zantrel" and "S24" are
// both unrecognised and likewise stay in input order after all releases.
TEST(SortInstallationsByVersion, NewestFirstAndStable) {
    std::vector<ZtlInstallation> list;
    for (const char* v : {"R25", "2023", "Velmora Zantrel", "2024", "R26", "2024.1", "S24"})
        list.push_back(record(v));
    sort_installations_by_version(list);
    EXPECT_EQ(versions_of(list), (std::vector<std::string>{"2024", "2024.1", "2023", "R26", "R25",
                                                           "Velmora Zantrel", "S24"}));
}

// Five records from two versions: within each version the launch types must come out in the order
// they went in.
TEST(SortInstallationsByVersion, KeepsTheRecordsOfOneFolderInTheirOrder) {
    std::vector<ZtlInstallation> list = {
        record("2023", LaunchType::ZTL),      record("2024", LaunchType::ZTL),
        record("2024", LaunchType::CFServer), record("2024", LaunchType::CFClient),
        record("2023", LaunchType::CFClient),
    };
    sort_installations_by_version(list);
    const std::vector<ZtlInstallation> expected = {
        record("2024", LaunchType::ZTL),      record("2024", LaunchType::CFServer),
        record("2024", LaunchType::CFClient), record("2023", LaunchType::ZTL),
        record("2023", LaunchType::CFClient),
    };
    EXPECT_EQ(list, expected);
}

// Long enough that a sort which is stable only for short ranges (insertion sort below some size)
// shows itself.
TEST(SortInstallationsByVersion, StableOnLongLists) {
    std::vector<ZtlInstallation> list;
    const char* versions[] = {"2024", "x", "R1", "2024.2"};
    // The index goes into the second field so that otherwise equal records can be told apart;
    // "2024" and "2024.2" share a key, so indexes 0, 3, 4, 7, … must interleave.
    for (int i = 0; i < 400; ++i)
        list.push_back({versions[i % 4], std::to_string(i), "", LaunchType::ZTL});
    sort_installations_by_version(list);

    std::vector<ZtlInstallation> expected;
    // Builds the stable result by walking the groups in key order and, inside each group, taking
    // indexes in rising order, which is input order.
    for (const char* group : {"2024", "R1", "x"})
        for (int i = 0; i < 400; ++i)
            if (version_sort_key(versions[i % 4]) == version_sort_key(group))
                expected.push_back({versions[i % 4], std::to_string(i), "", LaunchType::ZTL});
    EXPECT_EQ(list, expected);
}

// An empty list and a one-element list come back unchanged.
TEST(SortInstallationsByVersion, LeavesShortListsAlone) {
    std::vector<ZtlInstallation> empty;
    sort_installations_by_version(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<ZtlInstallation> one = {record("S24")};
    sort_installations_by_version(one);
    EXPECT_EQ(one, std::vector<ZtlInstallation>{record("S24")});
}

}  // namespace
}  // namespace caseloom
