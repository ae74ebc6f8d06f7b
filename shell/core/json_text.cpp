#include "shell/core/json_text.hpp"

#include "shell/core/ascii.hpp"

#include <vector>

namespace caseloom::shell::json {

void append_string(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\r':
                out.append("\\r");
                break;
            default:
                if (byte < 0x20) {
                    out.append("\\u00");
                    out.push_back(ascii::lower_hex_digits[byte >> 4]);
                    out.push_back(ascii::lower_hex_digits[byte & 0xF]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

std::string quote(std::string_view text) {
    std::string out;
    append_string(out, text);
    return out;
}

std::string write(const nlohmann::json& value) {
    const auto scalar = [](const nlohmann::json& v) {
        return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    struct Open {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
    };
    std::vector<Open> open;
    std::string out;
    const nlohmann::json* current = &value;
    for (;;) {
        if (current && current->is_structured()) {
            out.push_back(current->is_object() ? '{' : '[');
            open.push_back({current, current->cbegin()});
        } else if (current) {
            out.append(scalar(*current));
        }
        current = nullptr;
        if (open.empty()) return out;
        Open& top = open.back();
        if (top.next == top.container->cend()) {
            out.push_back(top.container->is_object() ? '}' : ']');
            open.pop_back();
            continue;
        }
        if (top.next != top.container->cbegin()) out.push_back(',');
        if (top.container->is_object()) out.append(scalar(top.next.key())).push_back(':');
        current = &*top.next;
        ++top.next;
    }
}

}  // namespace caseloom::shell::json
