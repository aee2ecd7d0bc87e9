/*
 * Reads an Ogg file's page headers in order from its start, passing each to a visitor and seeking
 * past the page body. untimedStreams walks the first link's pages and, per stream, tracks whether
 * any page gave a real granule, how many packets ended and whether the stream ended, stopping once
 * all streams are judged.
 */
#include "OggPages.h"

#include <array>
#include <cstring>
#include <fstream>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace mediacore {

namespace {
// Byte offsets within the fixed 27-byte page header, which is followed by its lacing table.
constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kFlagsAt = 5;
constexpr size_t kGranuleAt = 6;
constexpr size_t kSerialAt = 14;
constexpr size_t kSegmentsAt = 26;
} // namespace

bool OggPages::walk(const std::string& path, const std::function<bool(const Page&)>& visit) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::array<char, kPageHeaderBytes> header{};
    std::array<unsigned char, 255> lacing{};
    for (std::streamoff at = 0; file.read(header.data(), header.size());) {
        if (std::memcmp(header.data(), "OggS", 4) != 0)
            break;
        Page page;
        page.position = at;
        page.flags = static_cast<uint8_t>(header[kFlagsAt]);
        page.granule = static_cast<int64_t>(AV_RL64(header.data() + kGranuleAt));
        page.serial = AV_RL32(header.data() + kSerialAt);
        const size_t segments = static_cast<uint8_t>(header[kSegmentsAt]);
        if (!file.read(reinterpret_cast<char*>(lacing.data()), static_cast<std::streamsize>(segments)))
            break;
        std::streamoff body = 0;
        // The body is the sum of the lacing values, and each value below 255 ends a packet: lacing
        // 255, 255, 10 gives a 520-byte body and one packet ended.
        for (size_t i = 0; i < segments; ++i) {
            body += lacing[i];
            page.packetsEnded += lacing[i] < 255;
        }
        // The visitor sees the page before its body is skipped, so stopping never needs a seek.
        if (!visit(page) || !file.seekg(body, std::ios::cur))
            break;
        at += static_cast<std::streamoff>(kPageHeaderBytes + segments) + body;
    }
    // A damaged or cut-off page still returns true: only a file that cannot be opened returns
    // false.
    return true;
}

std::vector<bool> OggPages::untimedStreams(const std::string& path) {
    struct Stream {
        uint32_t serial = 0;
        int packets = 0;
        bool timed = false;
        bool ended = false;
    };
    std::vector<Stream> streams;
    bool opening = true;
    // Read until every stream is judged: timed by a page, or counted far enough untimed.
    const bool read = walk(path, [&](const Page& page) {
        if (page.flags & kBeginsStream) {
            if (!opening)
                return false; // the next link
            streams.push_back(Stream{page.serial});
            return true;
        }
        opening = false;
        // Judged again over every stream on each page, so the walk stops only once all of them are
        // judged.
        bool judged = true;
        for (Stream& stream : streams) {
            if (stream.serial == page.serial) {
                stream.timed = stream.timed || (page.granule != 0 && page.granule != -1);
                stream.packets += page.packetsEnded;
                stream.ended = stream.ended || (page.flags & kEndsStream);
            }
            judged = judged && (stream.timed || stream.ended || stream.packets >= kJudgedPackets);
        }
        return !judged;
    });
    std::vector<bool> untimed;
    if (!read)
        return untimed;
    for (const Stream& stream : streams)
        untimed.push_back(!stream.timed && stream.packets >= kJudgedPackets);
    return untimed;
}

} // namespace mediacore
