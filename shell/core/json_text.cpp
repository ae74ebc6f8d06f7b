/*
 * Writes the shell's JSON text: strings quoted with a fixed set of escapes, and whole nlohmann
 * values as compact text. append_quoted does all the byte work, and a template flag picks one of
 * two variants. append_string and quote use the plain variant. quote_escaping_controls uses the
 * variant that also escapes DEL and the C1 controls. write walks nested arrays and objects with an
 * explicit stack of open containers, handing each scalar and key to nlohmann's dump with invalid
 * UTF-8 replaced.
 */
#include "shell/core/json_text.hpp"

#include "shell/core/ascii.hpp"

#include <vector>

namespace caseloom::shell::json {

namespace {

// Writes `text` as a JSON string; with `all_controls`, U+007F and U+0080–U+009F (C2 80–C2 9F, a
// well-formed sequence wherever it stands) are escaped as \u00xx as well. A template argument, so
// that the answers' writer tests nothing more per byte than before.
template <bool all_controls>
void append_quoted(std::string& out, std::string_view text) {
    const auto escape = [&out](unsigned byte) {
        out.append("\\u00");
        out.push_back(ascii::lower_hex_digits[byte >> 4]);
        out.push_back(ascii::lower_hex_digits[byte & 0xF]);
    };
    // Reserves room for the text and its two quotation marks only; escapes can still make the
    // string grow past this.
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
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
                // Bytes from 0x80 up, apart from the C2 lead handled below, fall through to the
                // plain copy, so multi-byte UTF-8 sequences pass unchanged.
                if (byte < 0x20 || (all_controls && byte == 0x7F)) {
                    escape(byte);
                } else if (all_controls && byte == 0xC2 && at + 1 < text.size() &&
                           static_cast<unsigned char>(text[at + 1]) <= 0x9F &&
                           static_cast<unsigned char>(text[at + 1]) >= 0x80) {
                    escape(static_cast<unsigned char>(text[++at]));
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
    append_quoted<false>(out, text);
}

std::string quote(std::string_view text) {
    std::string out;
    append_string(out, text);
    return out;
}

std::string quote_escaping_controls(std::string_view text) {
    std::string out;
    append_quoted<true>(out, text);
    return out;
}

// `current` is the value to emit next. After a scalar is written or a container opened, the top of
// `open` decides what follows: a closing bracket when its iterator is at the end, otherwise a
// comma (except before the first element), the key for objects, then the element. {"a":[1]} is
// written as '{', "a", ':', '[', 1, ']', '}'.
std::string write(const nlohmann::json& value) {
    const auto scalar = [](const nlohmann::json& v) {
        // An indent of -1 gives compact output with no newlines, and false leaves non-ASCII
        // characters unescaped.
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
        // Cleared so that, after a container closes through `continue`, the next pass does not
        // emit it again.
        current = nullptr;
        if (open.empty()) return out;
        Open& top = open.back();
        if (top.next == top.container->cend()) {
            out.push_back(top.container->is_object() ? '}' : ']');
            open.pop_back();
            continue;
        }
        // `next` is advanced past each element as it is taken, so it stands at cbegin only before
        // the first element.
        if (top.next != top.container->cbegin()) out.push_back(',');
        // Keys go through the same dump as string values, so they get identical escaping and UTF-8
        // replacement.
        if (top.container->is_object()) out.append(scalar(top.next.key())).push_back(':');
        current = &*top.next;
        // Advanced before descending, so after the child's own brackets close, this container
        // resumes at the following element.
        ++top.next;
    }
}

}  // namespace caseloom::shell::json
