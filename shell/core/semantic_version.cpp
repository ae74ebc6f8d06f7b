/*
 * Parses semantic version text into a SemanticVersion by splitting it at its first "+" and then at
 * the first "-" before that. The core before both must be three dot-separated decimal numbers,
 * checked by parse_number. The pre-release and build parts go through parse_identifiers, which
 * validates them but keeps them as written. The first error found is returned as text, and later
 * parts are not examined.
 */
#include "shell/core/semantic_version.hpp"
#include "shell/core/ascii.hpp"

#include <charconv>

namespace caseloom::shell {
namespace {

using ascii::is_digit;

bool is_identifier_char(char c) {
    return ascii::is_alnum(c) || c == '-';
}

// Accepts only plain decimal digits without a leading zero, so "0" passes and "01" fails. The
// leading-zero test comes before from_chars, and a value above UINT64_MAX is reported apart from a
// stray character.
result<std::uint64_t> parse_number(std::string_view digits, std::string_view what) {
    if (digits.empty()) return std::unexpected("empty " + std::string(what) + " version number");
    if (digits.size() > 1 && digits.front() == '0') {
        return std::unexpected("invalid leading zero in " + std::string(what) + " version number");
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        return std::unexpected("value of " + std::string(what) + " version number exceeds " +
                               std::to_string(UINT64_MAX));
    }
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::unexpected("unexpected character in " + std::string(what) + " version number");
    }
    return value;
}

// Dot-separated identifiers; numeric ones of a pre-release may not have leading zeros.
result<std::string> parse_identifiers(std::string_view text, std::string_view what,
                                      bool numeric_rule) {
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        // When no dot remains, dot - start exceeds the remaining length and substr stops at the
        // end, so the last part is taken whole.
        const std::string_view part = text.substr(start, dot - start);
        if (part.empty())
            return std::unexpected("empty identifier segment in " + std::string(what));
        for (const char c : part) {
            if (!is_identifier_char(c)) {
                return std::unexpected("unexpected character '" + std::string(1, c) + "' in " +
                                       std::string(what));
            }
        }
        const bool numeric = part.find_first_not_of("0123456789") == std::string_view::npos;
        // Only pre-release identifiers (numeric_rule) reject leading zeros: "alpha.01" fails as a
        // pre-release but passes as build metadata.
        if (numeric_rule && numeric && part.size() > 1 && part.front() == '0') {
            return std::unexpected("invalid leading zero in " + std::string(what) + " identifier");
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return std::string(text);
}

}  // namespace

result<SemanticVersion> parse_semantic_version(std::string_view text) {
    if (text.empty()) return std::unexpected("empty string, expected a semver version");
    const std::size_t plus = text.find('+');
    const std::string_view before_build = text.substr(0, plus);
    // The dash is looked for only before the "+", so a "-" inside build metadata never starts a
    // pre-release. A later "-" stays inside the pre-release, so "1.0.0-a-b" has pre-release "a-b".
    const std::size_t dash = before_build.find('-');
    const std::string_view core = before_build.substr(0, dash);

    SemanticVersion version;
    static constexpr std::string_view names[] = {"major", "minor", "patch"};
    std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
    std::size_t start = 0;
    for (std::size_t index = 0; index < 3; ++index) {
        const std::size_t dot = core.find('.', start);
        const bool last = index == 2;
        // A missing dot means the next number is absent, hence names[index + 1]: "1" fails while
        // parsing the minor version number.
        if (!last && dot == std::string_view::npos) {
            return std::unexpected("unexpected end of input while parsing " +
                                   std::string(names[index + 1]) + " version number");
        }
        if (last && dot != std::string_view::npos) {
            return std::unexpected("unexpected character '.' after patch version number");
        }
        const auto number = parse_number(core.substr(start, dot - start), names[index]);
        if (!number) return std::unexpected(number.error());
        *fields[index] = *number;
        // After the last field, dot is npos and start wraps to 0, which has no effect because the
        // loop ends.
        start = dot + 1;
    }

    if (dash != std::string_view::npos) {
        auto pre = parse_identifiers(before_build.substr(dash + 1), "pre-release", true);
        if (!pre) return std::unexpected(pre.error());
        version.pre_release = std::move(*pre);
    }
    if (plus != std::string_view::npos) {
        auto build = parse_identifiers(text.substr(plus + 1), "build metadata", false);
        if (!build) return std::unexpected(build.error());
        version.build = std::move(*build);
    }
    return version;
}

}  // namespace caseloom::shell
