// The reader's times of H.264 pictures in a program stream that the file leaves untimed (PictureOutputTimes): each
// picture is decoded a picture after the one before it and shown where a decoder shows it.
#include "read/Demuxer.h"

#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using mediacore::Demuxer;
using mediacore::makePacket;
using mediacore::PacketPtr;

TEST(ProgramStreamTimes, UntimedH264PicturesAreTimedFromTheirOrder) {
    const std::string clip = NumberedClips::lowRateH264ProgramStream("mp2");
    ASSERT_FALSE(clip.empty());
    // The file times its first picture, which the ffmpeg program's decoder shows first; it shows most of the others
    // at guessed times, which is why they are worked out here.
    const std::vector<double> shown = PictureNumbers::times(clip);
    ASSERT_EQ(shown.size(), 100u);
    const double first = shown.front();

    Demuxer input;
    ASSERT_EQ(input.open(clip), 0);
    const int video = input.firstVideoStream();
    ASSERT_GE(video, 0);
    const AVRational base = input.stream(video)->time_base;
    PacketPtr packet = makePacket();
    std::vector<double> presented;
    int untimed = 0;
    int64_t lastDts = INT64_MIN;
    int rc = 0;
    while ((rc = input.read(packet.get())) >= 0) {
        if (packet->stream_index == video) {
            if (packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE) {
                ++untimed;
            } else {
                EXPECT_GT(packet->dts, lastDts);
                EXPECT_GE(packet->pts, packet->dts);
                lastDts = packet->dts;
                presented.push_back(packet->pts * av_q2d(base));
            }
        }
        av_packet_unref(packet.get());
    }
    EXPECT_EQ(rc, AVERROR_EOF);
    EXPECT_EQ(untimed, 0);
    // Picture after picture, 25 a second, from the first.
    ASSERT_EQ(presented.size(), shown.size());
    std::sort(presented.begin(), presented.end());
    for (size_t i = 0; i < presented.size(); ++i)
        EXPECT_NEAR(presented[i], first + 0.04 * double(i), 0.001) << "picture " << i;
}
