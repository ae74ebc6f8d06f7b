#include "shell/json_text.hpp"

namespace caseloom::shell::json {

void append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Reserves for the unescaped case, the text plus two quotes; escapes may still grow the
    // buffer.
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    for (const char ch : text) {
        // Reading the byte as unsigned keeps bytes of 0x80 and above from comparing as negative,
        // so they fall to the copy branch and not to the control-character escape.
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
                    out.push_back(hex[byte >> 4]);
                    out.push_back(hex[byte & 0xF]);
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

}  // namespace caseloom::shell::json
