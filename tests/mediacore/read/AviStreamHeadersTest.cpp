// The AVI stream headers as written: read from the header list, stream by stream, and nothing from a file that is
// not an AVI or whose header list is cut short.

#include "read/mends/AviStreamHeaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using mediacore::AviStreamHeaders;

namespace {

// Four bytes of value, least significant first, as RIFF stores sizes and header fields; 25 gives
// 0x19 and three zero bytes.
std::string word(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// The size field counts the data only; an odd-sized chunk gets one zero pad byte after it, so the
// next chunk starts on an even offset.
std::string chunk(const std::string& id, const std::string& data) {
    return id + word(static_cast<uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

std::string list(const std::string& type, const std::string& data) {
    return chunk("LIST", type + data);
}

// A stream list whose strh says `type`, `scale`, `rate` and `sampleSize`, followed by an odd-sized strf.
std::string streamList(const std::string& type, uint32_t scale, uint32_t rate, uint32_t sampleSize) {
    // Fields in the order of the standard 56-byte AVI stream header: type, handler, flags,
    // priority and language, initial frames, scale, rate, start, length (75), buffer size,
    // quality, sample size, frame rectangle.
    const std::string header = type + "H264" + word(0) + word(0) + word(0) + word(scale) + word(rate) + word(0) +
                               word(75) + word(0) + word(0) + word(sampleSize) + std::string(8, '\0');
    // The 17-byte strf is padded, so a reader must step over the pad byte to reach the next
    // element.
    return list("strl", chunk("strh", header) + chunk("strf", std::string(17, 'x')));
}

std::string avi(const std::string& headerList) {
    return chunk("RIFF", "AVI " + headerList + list("movi", ""));
}

} // namespace

TEST(AviStreamHeaders, ReadsEachStreamsHeaderAsWritten) {
    // The 3-byte JUNK chunk between the two stream lists is odd-sized too, and is not a stream
    // list to be read.
    const std::string twoStreams =
        avi(list("hdrl", chunk("avih", std::string(56, '\0')) + streamList("vids", 1, 25, 0) +
                             chunk("JUNK", std::string(3, '\0')) + streamList("auds", 0, 0, 4)));
    const struct {
        const char* name;
        std::string bytes;
        size_t streams;
    } cases[] = {
        {"two streams", twoStreams, 2},
        {"header list cut inside the second stream", twoStreams.substr(0, twoStreams.find("auds") + 20), 1},
        {"not an AVI", "RIFF" + word(4) + "WAVE" + twoStreams.substr(12), 0},
        {"nothing", "", 0},
    };
    for (const auto& c : cases) {
        const std::vector<AviStreamHeaders::Header> headers = AviStreamHeaders::parse(c.bytes);
        // ASSERT stops this case on a wrong count before the headers are indexed.
        ASSERT_EQ(headers.size(), c.streams) << c.name;
        if (c.streams >= 1) {
            EXPECT_EQ(headers[0].type, "vids") << c.name;
            EXPECT_EQ(headers[0].scale, 1u) << c.name;
            EXPECT_EQ(headers[0].rate, 25u) << c.name;
            EXPECT_EQ(headers[0].sampleSize, 0u) << c.name;
        }
        if (c.streams >= 2) {
            EXPECT_EQ(headers[1].type, "auds") << c.name;
            EXPECT_EQ(headers[1].scale, 0u) << c.name;
            EXPECT_EQ(headers[1].rate, 0u) << c.name;
            EXPECT_EQ(headers[1].sampleSize, 4u) << c.name;
        }
    }
}
