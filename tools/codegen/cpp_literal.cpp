/*
 * Turns strings, JSON values and byte buffers into C++ source text for generated files, and writes
 * that text to disk only when it changed. string_literal is the escape that string_view_literal
 * and json_expression build on. json_expression recurses through nested JSON.
 */
#include "tools/codegen/cpp_literal.hpp"

#include <fstream>
#include <iterator>

namespace caseloom::codegen {

std::string string_literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte >= 0x20 && byte < 0x7F && c != '?') {  // '?' would risk trigraphs
            out.push_back(c);
        } else {
            // Three octal digits always end the escape, whatever follows.
            out.push_back('\\');
            // Example: byte 0xC3 (195 = 3·64 + 0·8 + 3) becomes \303, and a newline becomes \012.
            out.push_back(static_cast<char>('0' + ((byte >> 6) & 7)));
            out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
            out.push_back(static_cast<char>('0' + (byte & 7)));
        }
    }
    out.push_back('"');
    return out;
}

std::string string_view_literal(std::string_view text) {
    // The explicit length keeps the bytes after an escaped NUL (\000) in the view; a view built
    // without a length would stop at that NUL.
    return "std::string_view(" + string_literal(text) + ", " + std::to_string(text.size()) + ")";
}

std::string json_expression(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            // Empty objects have their own spelling. Non-empty ones list {key, value} pairs in the
            // order items() yields them.
            if (value.empty()) return "nlohmann::json::object()";
            std::string out = "nlohmann::json::object({";
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ", ";
                first = false;
                out += "{" + string_literal(key) + ", " + json_expression(member) + "}";
            }
            return out + "})";
        }
        case nlohmann::json::value_t::array: {
            std::string out = "nlohmann::json::array({";
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i) out += ", ";
                out += json_expression(value[i]);
            }
            return out + "})";
        }
        case nlohmann::json::value_t::string:
            // Going through string_view_literal keeps the string's exact length, embedded NUL
            // bytes included.
            return "nlohmann::json(std::string(" + string_view_literal(value.get<std::string>()) +
                   "))";
        case nlohmann::json::value_t::null:
            return "nlohmann::json()";
        default:  // numbers and booleans print as C++ literals of the same value
            return "nlohmann::json(" + value.dump() + ")";
    }
}

std::string byte_list(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 4 + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += std::to_string(bytes[i]);
        out.push_back(',');
        // A line break follows every 32nd byte, so 64 bytes make two lines. Every byte, the last
        // included, ends in a comma, which a brace initialiser accepts.
        if (i % 32 == 31) out.push_back('\n');
    }
    return out;
}

bool write_if_changed(const std::string& path, const std::string& text, std::string& error) {
    {
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            const std::string old((std::istreambuf_iterator<char>(existing)), {});
            if (old == text) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check makes a failed final flush show up in the stream state.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace caseloom::codegen
