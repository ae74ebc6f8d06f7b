#pragma once
// Writing values as C++ source for the build-time generators.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace caseloom::codegen {

// `text` as a C++ string literal; non-printable bytes as octal escapes, so UTF-8 survives.
std::string string_literal(std::string_view text);

// `text` as a std::string_view literal expression.
std::string string_view_literal(std::string_view text);

// An expression that builds `value` as an nlohmann::json, innermost values first.
std::string json_expression(const nlohmann::json& value);

// `bytes` as the body of a brace initialiser ("1,2,3,..."), broken into lines.
std::string byte_list(std::span<const std::uint8_t> bytes);

// Writes `text` to `path` only when it differs from what is there, so an unchanged output does
// not make the build recompile it. False with `error` set on failure.
bool write_if_changed(const std::string& path, const std::string& text, std::string& error);

}  // namespace caseloom::codegen
