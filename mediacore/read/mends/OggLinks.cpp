#include "OggLinks.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace mediacore {

namespace {
constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kFlagsAt = 5;
constexpr size_t kSegmentsAt = 26;
// Header type flags: the page begins a logical stream.
constexpr uint8_t kBeginsStream = 0x02;
} // namespace

int OggLinks::count(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    int links = 0;
    // A link opens all its streams before any of them carries data: a page that opens a stream after a page that
    // did not starts a new link.
    bool openingLink = false;
    std::array<char, kPageHeaderBytes> header{};
    std::array<unsigned char, 255> lacing{};
    while (file.read(header.data(), header.size())) {
        if (std::memcmp(header.data(), "OggS", 4) != 0)
            break;
        const bool opens = static_cast<uint8_t>(header[kFlagsAt]) & kBeginsStream;
        if (opens && !openingLink)
            ++links;
        openingLink = opens;
        const size_t segments = static_cast<uint8_t>(header[kSegmentsAt]);
        if (!file.read(reinterpret_cast<char*>(lacing.data()), static_cast<std::streamsize>(segments)))
            break;
        std::streamoff body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += lacing[i];
        if (!file.seekg(body, std::ios::cur))
            break;
    }
    return links;
}

} // namespace mediacore
