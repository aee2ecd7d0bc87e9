#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mediacore {

// The headers of an Ogg file's pages, read one after the other from its start (27 bytes and the lacing table a
// page), their bodies stepped over.
class OggPages {
public:
    struct Page {
        uint8_t flags = 0;    // kContinues, kBeginsStream, kEndsStream
        int64_t granule = -1; // -1: no packet ends on the page
        uint32_t serial = 0;  // the logical stream's
        int packetsEnded = 0; // packets whose last segment is on the page
        int64_t position = 0; // the byte the page starts at
    };
    static constexpr uint8_t kContinues = 0x01; // the page starts with the rest of a packet begun on the page before
    static constexpr uint8_t kBeginsStream = 0x02;
    static constexpr uint8_t kEndsStream = 0x04;

    // Hands each page to `visit` until it returns false, the file ends or a page is damaged; false when the file
    // cannot be read.
    static bool walk(const std::string& path, const std::function<bool(const Page&)>& visit);

    // Which of the logical streams the file's first link opens (in the order their first pages come, as the reader
    // numbers its streams) state no time at all: each page of the stream after its first states granule 0 (or none,
    // where no packet ends on it) over its first kJudgedPackets packets. A page states the time at the end of its
    // last packet, beyond 0 on any page of pictures or sound (only header pages state 0), so such a stream's
    // granules were damaged. Empty when the file cannot be read.
    static std::vector<bool> untimedStreams(const std::string& path);
    // More packets than a stream's headers take (a FLAC stream's metadata blocks are header packets each).
    static constexpr int kJudgedPackets = 32;
};

} // namespace mediacore
