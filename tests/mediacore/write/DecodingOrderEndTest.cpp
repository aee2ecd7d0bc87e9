// The packet last in decoding order ends where the latest picture ends: the class on its own, and an encoded convert
// into MP4 and MOV with the encoder's B-frames, read with the ffprobe program.

#include "write/DecodingOrderEnd.h"
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using mediacore::DecodingOrderEnd;

TEST(DecodingOrderEnd, LastPacketEndsWhereTheLatestPictureEnds) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> packets; // pts, duration, in decoding order
        int64_t lastDuration;
    };
    const Case cases[] = {
        {"in presentation order, the last held", {{0, 1}, {1, 1}, {2, 14}}, 14},
        {"a reordered picture last, the one shown last held", {{0, 1}, {3, 14}, {1, 1}, {2, 1}}, 15},
        {"a reordered picture last, none held", {{0, 1}, {3, 1}, {1, 1}, {2, 1}}, 2},
        {"the last the longest already", {{0, 1}, {2, 1}, {1, 5}}, 5},
        {"one packet", {{7, 3}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodingOrderEnd end;
        std::vector<std::pair<int64_t, int64_t>> written;
        for (const auto& [pts, duration] : c.packets) {
            mediacore::PacketPtr packet = mediacore::makePacket();
            packet->pts = packet->dts = pts;
            packet->duration = duration;
            mediacore::PacketPtr ready;
            ASSERT_EQ(end.hold(packet.get(), ready), 0);
            if (ready)
                written.emplace_back(ready->pts, ready->duration);
        }
        mediacore::PacketPtr last = end.last();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(end.last(), nullptr) << "given once";
        // Every packet before the last goes on as it came, in its order.
        const std::vector<std::pair<int64_t, int64_t>> before(c.packets.begin(), c.packets.end() - 1);
        EXPECT_EQ(written, before);
        EXPECT_EQ(last->pts, c.packets.back().first);
        EXPECT_EQ(last->duration, c.lastDuration);
    }
}

namespace {

// Whether the file's pictures are stored out of presentation order (B-frames).
bool reordered(const std::string& path) {
    const std::vector<double> pts = ffprobePacketTimes(path, "v:0");
    return !std::is_sorted(pts.begin(), pts.end());
}

} // namespace

// A variable-rate source whose pictures end at 3.986 s under 4.52 s of sound: a range reaching past its last picture
// shows that picture to the range's end, as the sound goes on. Converted with the H.264 encoder's settings, whose
// pictures are reordered (B-frames), into MP4 and MOV, the pictures last as long as the range's sound. Before, the
// packet last in decoding order was a B-frame a frame long: the range 1.0-4.4 s held 3.05 s of pictures under
// 3.39 s of sound, 0.5-4.52 s 3.57 s under 4.02 s.
TEST(DecodingOrderEnd, EncodedConvertHoldsTheLastPictureToTheRangesEnd) {
    const std::string source = MediaFixtures::make(
        "numbered_vfr_sound_4.52s.mp4",
        NumberedClips::videoThen("settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2)+0.01*mod(floor(N/5)\\,2))/TB'") +
            " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4.52 -fps_mode passthrough -enc_time_base -1 "
            "-c:v libx264 -preset ultrafast -c:a aac");
    const FfprobeResult probe = ffprobe(source);
    ASSERT_TRUE(probe.firstVideo() && probe.firstAudio());
    ASSERT_LT(probe.firstVideo()->duration, 4.0);
    ASSERT_NEAR(probe.firstAudio()->duration, 4.52, 0.03);
    const std::string dir = MediaFixtures::freshDir("decoding-order-end");
    int index = 0;
    for (const auto& [from, to] : {std::pair{1.0, 4.4}, std::pair{0.5, 4.52}}) {
        for (const char* container : {"mp4", "mov"}) {
            const std::string output = dir + "/" + std::to_string(index++) + "." + container;
            SCOPED_TRACE(output + ": " + std::to_string(from) + "-" + std::to_string(to) + " s");
            ASSERT_GT(enginetest::convert(
                          source, output,
                          [&](CONVERT_HANDLE h) {
                              ASSERT_GT(apiMediaConvertSetVcodec(h, "H264"), 0);
                              ASSERT_GT(apiMediaConvertSetCutTime(h, int64_t(from * 1e6), int64_t(to * 1e6)), 0);
                          }),
                      0);
            ASSERT_TRUE(reordered(output)) << "the encoder's settings give B-frames";
            EXPECT_EQ(PictureNumbers::read(output), NumberedClips::picturesOfRanges(source, {{from, to}}));
            const FfprobeResult out = ffprobe(output);
            ASSERT_TRUE(out.firstVideo() && out.firstAudio());
            EXPECT_NEAR(out.firstAudio()->duration, to - from, 0.03);
            EXPECT_NEAR(out.firstVideo()->duration, out.firstAudio()->duration, 0.02) << "the pictures' end";
        }
    }
}
