#include "AviStreamHeaders.h"

#include <fstream>

namespace mediacore {

namespace {
// What the header list may take up; larger ones are left unread.
constexpr size_t kMostHeaderBytes = 1 << 20;

uint32_t littleEndian(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
} // namespace

std::vector<AviStreamHeaders::Header> AviStreamHeaders::parse(std::string_view bytes) {
    std::vector<Header> headers;
    // "RIFF" size "AVI " then, first, the "LIST" size "hdrl" whose lists "strl" each start with a "strh" chunk.
    if (bytes.size() < 24 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "AVI " ||
        bytes.substr(12, 4) != "LIST" || bytes.substr(20, 4) != "hdrl")
        return headers;
    const size_t end = std::min(bytes.size(), 20 + static_cast<size_t>(littleEndian(bytes, 16)));
    for (size_t at = 24; at + 8 <= end;) {
        const size_t size = littleEndian(bytes, at + 4);
        const size_t next = at + 8 + size + (size & 1);
        // A strh of the stream headers' size: type, handler, flags, priority and language, initial frames, scale,
        // rate, start, length, buffer size, quality, sample size.
        if (bytes.substr(at, 4) == "LIST" && at + 20 <= end && bytes.substr(at + 8, 4) == "strl" &&
            bytes.substr(at + 12, 4) == "strh" && littleEndian(bytes, at + 16) >= 48 && at + 20 + 48 <= end) {
            const size_t h = at + 20;
            headers.push_back(Header{std::string(bytes.substr(h, 4)), littleEndian(bytes, h + 20),
                                     littleEndian(bytes, h + 24), littleEndian(bytes, h + 44)});
        }
        if (next <= at || next > end)
            break;
        at = next;
    }
    return headers;
}

std::vector<AviStreamHeaders::Header> AviStreamHeaders::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(kMostHeaderBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return parse(bytes);
}

} // namespace mediacore
