#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mediacore {

// A Matroska (EBML) variable-length number at the start of `bytes`: its length (0 when none fits), its value with the
// length marker kept (an ID) or taken off (a size, a lace size); `allOnes` where every value bit is set (an unknown
// size).
inline size_t readEbmlNumber(std::string_view bytes, bool keepMarker, uint64_t& value, bool* allOnes = nullptr) {
    if (bytes.empty())
        return 0;
    const auto first = static_cast<unsigned char>(bytes[0]);
    size_t length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1))))
        ++length;
    if (length > 8 || length > bytes.size())
        return 0;
    value = keepMarker ? first : first & (0xff >> length);
    bool ones = (first & (0xff >> length)) == (0xff >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        value = (value << 8) | byte;
        ones = ones && byte == 0xff;
    }
    if (allOnes)
        *allOnes = ones;
    return length;
}

} // namespace mediacore
