#include "SwallowingFlvTag.h"

#include "base/EngineLog.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace mediacore {

namespace {
// An FLV tag's header: its type (1 byte), data size (3), time (4) and stream id (3); the whole tag's size (4 bytes)
// follows its data.
constexpr int64_t kTagHeader = 11;
constexpr int64_t kSizeField = 4;
// The most bytes a tag can state: its size field holds 3 bytes.
constexpr int64_t kMostTagBytes = kTagHeader + 0xFFFFFF + kSizeField;

uint32_t bigEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}
} // namespace

void SwallowingFlvTag::reset(const AVFormatContext& context) {
    const bool flv = context.iformat && std::strcmp(context.iformat->name, "flv") == 0 && context.url;
    // Opened through FileAccess::url(): "file:" and the path.
    const std::string_view url = flv ? context.url : "";
    const std::string path(url.starts_with("file:") ? url.substr(5) : url);
    if (flv != _flv || path != _path) {
        _tagPos = -1;
        _swallows = false;
    }
    _flv = flv;
    _path = path;
    _inside = false;
}

bool SwallowingFlvTag::swallowed(const AVPacket& packet) {
    if (!_flv)
        return false;
    if (_tagPos < 0 && (packet.flags & AV_PKT_FLAG_CORRUPT) && packet.pos >= 0) {
        _tagPos = packet.pos;
        _swallows = holdsWholeTags(_tagPos);
        if (_swallows)
            EngineLog::note(_path + ": the tag at byte " + std::to_string(_tagPos) +
                            " states a size that swallows the tags after it; what was read of it is left out");
    }
    if (!_swallows)
        return false;
    // The tag runs to the file's end: every packet after it without a place in the file was parsed out of it.
    if (packet.pos >= 0)
        _inside = packet.pos >= _tagPos;
    return _inside;
}

bool SwallowingFlvTag::holdsWholeTags(int64_t tagPos) const {
    std::ifstream in(_path, std::ios::binary);
    if (!in.seekg(tagPos))
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(kMostTagBytes + kTagHeader + kSizeField));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const int64_t size = in.gcount();
    if (size < kTagHeader)
        return false;
    // A tag of n bytes of data is followed by its whole size, 11 + n, then the next tag's header.
    for (int64_t end = kTagHeader; end + kSizeField + kTagHeader + kSizeField <= size; ++end) {
        if (bigEndian(bytes, static_cast<size_t>(end), 4) != static_cast<uint32_t>(end))
            continue;
        const int64_t next = end + kSizeField;
        const unsigned type = bytes[static_cast<size_t>(next)] & 0x1f;
        const int64_t data = bigEndian(bytes, static_cast<size_t>(next) + 1, 3);
        const int64_t nextEnd = next + kTagHeader + data;
        if ((type == 8 || type == 9 || type == 18) && nextEnd + kSizeField <= size &&
            bigEndian(bytes, static_cast<size_t>(nextEnd), 4) == static_cast<uint32_t>(kTagHeader + data))
            return true;
    }
    return false;
}

} // namespace mediacore
