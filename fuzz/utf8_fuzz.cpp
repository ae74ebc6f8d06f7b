// UTF-8 decoding of any bytes: each step takes at least one byte and at most four, valid text
// is kept as it is, and the lossy conversion always gives valid text.
#include "fuzz_input.hpp"
#include "platform/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    const std::string_view bytes = fuzz::as_text(data, size);
    bool all_well_formed = true;
    for (std::size_t at = 0; at < bytes.size();) {
        const platform::DecodedCodePoint decoded = platform::decode_code_point(bytes, at);
        fuzz::require(decoded.length >= 1 && decoded.length <= 4 &&
                      at + decoded.length <= bytes.size());
        fuzz::require(decoded.code_point <= 0x10FFFF &&
                      !(decoded.code_point >= 0xD800 && decoded.code_point <= 0xDFFF));
        fuzz::require(decoded.well_formed || decoded.code_point == 0xFFFD);
        all_well_formed = all_well_formed && decoded.well_formed;
        at += decoded.length;
    }
    fuzz::require(platform::is_valid_utf8(bytes) == all_well_formed);
    const std::string valid = platform::to_valid_utf8(bytes);
    fuzz::require(platform::is_valid_utf8(valid));
    fuzz::require(!all_well_formed || valid == bytes);
    return 0;
}
