/*
 * Checks the installation record writers and reader against exact JSON texts. Writers give compact
 * output in the field order version, executable_path, app_data_path, launch_type, and escape every
 * control character. A written record must parse back through nlohmann::json into an equal record.
 * The parameterised reader cases fix which error wins when the input has several faults: a bad
 * member is reported before a missing field, missing fields are reported in field order, and
 * members are visited in the parsed object's key order. The label helpers and the key lookup are
 * checked on their own.
 */
#include "src/commands/records.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace caseloom {
namespace {

using nlohmann::json;

// The path has backslashes and spaces so the writer's escaping is exercised, and the empty
// app_data_path shows that an empty string is written, not left out.
const ZtlInstallation sample{"2024", "C:\\Program Files\\Velmora Zantrel 2024\\Zantrel.exe", "",
                             LaunchType::ZTL};

// json_name is only checked here for CFServer; the writer tests below cover the ZTL and CFClient
// names through the launch_type member.
TEST(LaunchTypeLabels, EachVariantHasItsLabelsAndJsonName) {
    EXPECT_EQ(long_label(LaunchType::ZTL), "Zantrel");
    EXPECT_EQ(long_label(LaunchType::CFServer), "Crewfarm Server");
    EXPECT_EQ(long_label(LaunchType::CFClient), "Crewfarm Client");
    EXPECT_EQ(short_label(LaunchType::ZTL), "ZTL");
    EXPECT_EQ(short_label(LaunchType::CFServer), "CF Server");
    EXPECT_EQ(short_label(LaunchType::CFClient), "CF Client");
    EXPECT_EQ(json_name(LaunchType::CFServer), "CFServer");
}

// The C++ string in sample holds one backslash per separator, while the raw literal below holds
// two, so the test proves each backslash is doubled.
TEST(RecordWriters, InstallationIsCompactInFieldOrderWithBackslashesDoubled) {
    std::string out;
    write_installation_json(sample, out);
    EXPECT_EQ(
        out,
        R"({"version":"2024","executable_path":"C:\\Program Files\\Velmora Zantrel 2024\\Zantrel.exe",)"
        R"("app_data_path":"","launch_type":"ZTL"})");
}

TEST(RecordWriters, InstallationListIsAnArrayInListOrder) {
    const ZtlInstallation server{"R25", "/p/s", "/a", LaunchType::CFServer};
    const ZtlInstallation client{"R25", "/p/c", "", LaunchType::CFClient};
    EXPECT_EQ(
        write_installations_json({server, client}),
        R"([{"version":"R25","executable_path":"/p/s","app_data_path":"/a","launch_type":"CFServer"},)"
        R"({"version":"R25","executable_path":"/p/c","app_data_path":"","launch_type":"CFClient"}])");
    // An empty list is written as a bare [] with no whitespace.
    EXPECT_EQ(write_installations_json({}), "[]");
}

TEST(RecordWriters, EscapesEveryControlCharacterAndLeavesTheRestUnchanged) {
    std::string all_controls;
    for (char c = 0; c < 0x20; ++c) all_controls.push_back(c);
    const std::string text = "\"q\" \\ / \x7f \xc3\xa9\xe2\x82\xac " + all_controls;
    const std::string written =
        write_collect_result_json({text, "Velmora Support Log Files (Ann)", "\n\nZip"});
    EXPECT_EQ(written,
              "{\"message_part1\":\"\\\"q\\\" \\\\ / \x7f \xc3\xa9\xe2\x82\xac "
              "\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r"
              "\\u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018"
              "\\u0019\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f\","
              "\"folder_name\":\"Velmora Support Log Files (Ann)\","
              "\"message_part2\":\"\\n\\nZip\"}");
    // Whatever we write, a standard reader reads back unchanged.
    EXPECT_EQ(json::parse(written)["message_part1"], text);
}

// The third record uses empty strings plus a tab, quotes and a 0x01 byte, so writing and reading
// must undo each other's escaping exactly.
TEST(RecordReaders, WrittenRecordsReadBackEqual) {
    const ZtlInstallation records[] = {
        sample,
        {"R26+", "/opt/Velmora Zantrel R26+/Zantrel Crewfarm Client.exe",
         "/home/a/\xc3\xa9/Velmora Zantrel R26+_x_c", LaunchType::CFClient},
        {"", "", "tab\there \"quoted\" \x01", LaunchType::CFServer},
    };
    for (const auto& record : records) {
        std::string out;
        write_installation_json(record, out);
        const auto read = read_installation_json(json::parse(out));
        // ASSERT rather than EXPECT, so an error result is never dereferenced on the next line.
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(*read, record);
    }
}

// name becomes the generated test name through the lambda at the end of INSTANTIATE_TEST_SUITE_P;
// expected is only compared when error is null.
struct ReadCase {
    const char* name;
    const char* input;
    const char* error;  // nullptr: reads as `expected`
    ZtlInstallation expected{};
    // Prints the JSON input, so a failing case shows the text that was read.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.input; }
};

class InstallationReading : public testing::TestWithParam<ReadCase> {};

TEST_P(InstallationReading, GivesTheRecordOrTheFirstError) {
    const auto& c = GetParam();
    const auto read = read_installation_json(json::parse(c.input));
    if (c.error == nullptr) {
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(*read, c.expected);
    } else {
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error(), c.error);
    }
}

const ZtlInstallation abc_ztl{"a", "b", "c", LaunchType::ZTL};

// launch_type is read from a bare variant name or from a one-member object whose value is null.
// The name is looked up before the value is checked, so {"X":0} reports an unknown variant, not
// the integer. nlohmann::json keeps object keys sorted, so launch_type is visited before version:
// "Ztl" is reported even though version holds 5. The array form is read by position, and a bad
// element is reported before a wrong length.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallationReading,
    testing::Values(
        ReadCase{
            "extra_member_is_skipped",
            R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":"ZTL","x":[1,{}]})",
            nullptr, abc_ztl},
        ReadCase{"capitalised_key_is_unknown",
                 R"({"Version":"a","executable_path":"b","app_data_path":"c","launch_type":"ZTL"})",
                 "missing field `version`"},
        ReadCase{"first_missing_in_field_order", R"({"version":"a","app_data_path":"c"})",
                 "missing field `executable_path`"},
        ReadCase{"missing_launch_type",
                 R"({"version":"a","executable_path":"b","app_data_path":"c"})",
                 "missing field `launch_type`"},
        ReadCase{"launch_type_visited_before_version",
                 R"({"version":5,"executable_path":"b","app_data_path":"c","launch_type":"Ztl"})",
                 "unknown variant `Ztl`, expected one of `ZTL`, `CFServer`, `CFClient`"},
        ReadCase{"bad_member_beats_missing_field", R"({"executable_path":null})",
                 "invalid type: null, expected a string"},
        ReadCase{
            "launch_type_as_unit_map",
            R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":{"CFClient":null}})",
            nullptr,
            {"a", "b", "c", LaunchType::CFClient}},
        ReadCase{
            "launch_type_map_with_value",
            R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":{"CFClient":0}})",
            "invalid type: integer `0`, expected unit"},
        ReadCase{
            "launch_type_name_tested_before_value",
            R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":{"X":0}})",
            "unknown variant `X`, expected one of `ZTL`, `CFServer`, `CFClient`"},
        ReadCase{"launch_type_empty_map",
                 R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":{}})",
                 "invalid value: map, expected map with a single key"},
        ReadCase{
            "launch_type_two_member_map",
            R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":{"ZTL":null,"CFServer":null}})",
            "invalid value: map, expected map with a single key"},
        ReadCase{"launch_type_number",
                 R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":1})",
                 "invalid type: integer `1`, expected string or map"},
        ReadCase{"launch_type_array",
                 R"({"version":"a","executable_path":"b","app_data_path":"c","launch_type":[]})",
                 "invalid type: sequence, expected string or map"},
        ReadCase{"array_form", R"(["a","b","c","ZTL"])", nullptr, abc_ztl},
        ReadCase{"array_of_three", R"(["a","b","c"])",
                 "invalid length 3, expected struct ZtlInstallation with 4 elements"},
        ReadCase{"array_empty", "[]",
                 "invalid length 0, expected struct ZtlInstallation with 4 elements"},
        ReadCase{"array_of_five", R"(["a","b","c","ZTL",7])",
                 "invalid length 5, expected fewer elements in array"},
        ReadCase{"array_bad_element_before_length", "[1]",
                 "invalid type: integer `1`, expected a string"},
        ReadCase{"array_bad_launch_type", R"(["a","b","c",true])",
                 "invalid type: boolean `true`, expected string or map"},
        ReadCase{"string_value", R"("x\"y")",
                 "invalid type: string \"x\\\"y\", expected struct ZtlInstallation"},
        // Every control character is escaped in the kind text, DEL and the C1 controls too.
        ReadCase{"string_with_controls", R"("a\u0001\u007f\u0085\u009f\u00a0b")",
                 "invalid type: string \"a\\u0001\\u007f\\u0085\\u009f\xc2\xa0"
                 "b\", expected struct ZtlInstallation"},
        ReadCase{"null_value", "null", "invalid type: null, expected struct ZtlInstallation"},
        ReadCase{"float_value", "1.5",
                 "invalid type: floating point `1.5`, expected struct ZtlInstallation"},
        ReadCase{"negative_integer", "-3",
                 "invalid type: integer `-3`, expected struct ZtlInstallation"},
        ReadCase{"large_unsigned", "18446744073709551615",
                 "invalid type: integer `18446744073709551615`, expected struct ZtlInstallation"},
        ReadCase{"false_value", "false",
                 "invalid type: boolean `false`, expected struct ZtlInstallation"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The lookup matches the whole key exactly, so a change of case or a trailing space yields no
// field.
TEST(RecordReaders, FieldKeysAreExactAndCaseSensitive) {
    EXPECT_EQ(installation_field_from_key("launch_type"), InstallationField::launch_type);
    EXPECT_FALSE(installation_field_from_key("Launch_type").has_value());
    EXPECT_FALSE(installation_field_from_key("version ").has_value());
    EXPECT_EQ(installation_expected_text(), "struct ZtlInstallation");
}

}  // namespace
}  // namespace caseloom
