/*
 * Reads a font's display name from a TrueType or OpenType file by parsing only what it needs: the
 * table directory, the 'name' table and its records. For a collection it follows the offset of the
 * first face. Each full-name or family record is scored, and the best non-empty one is converted
 * to UTF-8. A file that cannot be read, or whose sizes fail the checks, gives an empty string.
 * Every multi-byte field is big-endian and is read through u16 and u32.
 */
#include "FontNameReader.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace mediacore {

namespace {
class Reader {
public:
    explicit Reader(const std::string& path) : _file(path, std::ios::binary) {}

    bool bytes(uint32_t offset, size_t count, std::vector<uint8_t>& out) {
        // Zero-filled to count first, so later indexing stays inside the buffer.
        out.assign(count, 0);
        // clear() resets the eof or fail state left by an earlier short read; without it seekg and
        // read would do nothing.
        _file.clear();
        _file.seekg(offset);
        _file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
        return _file.good() || _file.gcount() == static_cast<std::streamsize>(count);
    }

    bool ok() const { return _file.is_open(); }

private:
    std::ifstream _file;
};

// Big-endian: the byte at `at` is the high one.
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Encodes a code point as 1 to 4 UTF-8 bytes, e.g. 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromUtf16be(const std::vector<uint8_t>& b) {
    std::string out;
    // An odd trailing byte is ignored.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        uint32_t c = u16(b, i);
        // A high surrogate is joined with a following low one, e.g. 0xD83D 0xDE00 gives 0x1F600;
        // an unpaired one is encoded as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
            uint32_t low = u16(b, i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

// Each byte is taken as the code point of the same value.
std::string fromLatin1(const std::vector<uint8_t>& b) {
    std::string out;
    for (uint8_t c : b)
        appendUtf8(out, c);
    return out;
}
} // namespace

std::string FontNameReader::read(const std::string& path) {
    Reader file(path);
    std::vector<uint8_t> b;
    if (!file.ok() || !file.bytes(0, 12, b))
        return {};
    // Where the face's header starts: 0 for a single font, so its directory begins at byte 12.
    uint32_t face = 0;
    if (u32(b, 0) == 0x74746366) { // 'ttcf': a collection; its first face
        if (!file.bytes(12, 4, b))
            return {};
        // The first entry of the collection's offset table sits at byte 12.
        face = u32(b, 0);
        if (!file.bytes(face, 12, b))
            return {};
    }
    // The table count is the 16-bit field at offset 4 of the face header.
    const uint16_t tables = u16(b, 4);
    // Each directory entry is 16 bytes: tag, checksum, offset, length; the 512 bound caps this
    // read.
    if (tables == 0 || tables > 512 || !file.bytes(face + 12, tables * 16u, b))
        return {};
    uint32_t nameOffset = 0, nameLength = 0;
    // Should 'name' appear twice, the last entry wins.
    for (uint16_t t = 0; t < tables; ++t)
        if (u32(b, t * 16u) == 0x6E616D65) { // 'name'
            nameOffset = u32(b, t * 16u + 8);
            nameLength = u32(b, t * 16u + 12);
        }
    // The 6 bytes are the table's header (format, count, storage offset); the 16 MiB cap bounds
    // the read.
    if (nameLength < 6 || nameLength > (1u << 24) || !file.bytes(nameOffset, nameLength, b))
        return {};
    const uint16_t count = u16(b, 2), storage = u16(b, 4);
    // Best first: full name (4) before family (1); Windows English, then any Windows or Unicode, then Mac Roman.
    std::string best;
    int bestScore = 0;
    // Stops early if the count claims more 12-byte records than the table holds.
    for (uint16_t r = 0; r < count && 6u + r * 12u + 12u <= b.size(); ++r) {
        const size_t at = 6u + r * 12u;
        const uint16_t platform = u16(b, at), language = u16(b, at + 4), id = u16(b, at + 6);
        const uint16_t length = u16(b, at + 8), offset = u16(b, at + 10);
        // The string's offset counts from the storage offset, which counts from the table's start.
        if ((id != 4 && id != 1) || size_t{storage} + offset + length > b.size() || length == 0)
            continue;
        // For example, a Windows English full name scores 13 and a Mac family name 1.
        int score = (id == 4 ? 10 : 0) + (platform == 3 ? (language == 0x409 ? 3 : 2) : platform == 0 ? 2 : 1);
        // Only a strictly higher score replaces the best, so the first of equal records is kept.
        if (platform > 3 || score <= bestScore)
            continue;
        std::vector<uint8_t> text(b.begin() + storage + offset, b.begin() + storage + offset + length);
        // Platform 1 records are read one byte per character, the others as UTF-16BE.
        std::string name = platform == 1 ? fromLatin1(text) : fromUtf16be(text);
        if (!name.empty()) {
            best = name;
            bestScore = score;
        }
    }
    return best;
}

} // namespace mediacore
