// An encode of very few pictures (the head of a cut that ends just before a key picture) gives decoding times a
// writer takes: libx265 left them to whatever its memory held for one or two pictures, and the .mov writer refused
// the piece ("pts/dts pair unsupported") now and then, as the heap happened to be.
#include "write/Encoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using mediacore::Encoder;

namespace {

// The packets of an HEVC encode of `pictures` grey 64x64 pictures, `first` the first one's time on a clock of
// `rate` ticks a second at 25 pictures a second: {pts, dts} in the encoder's ticks.
std::vector<std::pair<int64_t, int64_t>> encodeHevc(int pictures, int64_t first = 0, int rate = 25) {
    std::vector<std::pair<int64_t, int64_t>> times;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
    EXPECT_NE(codec, nullptr);
    if (!codec)
        return times;
    Encoder encoder;
    Encoder::Video video;
    video.codec = codec;
    video.width = 64;
    video.height = 64;
    video.timeBase = AVRational{1, rate};
    video.frameRate = AVRational{25, 1};
    EXPECT_GE(encoder.open(video), 0);
    mediacore::PacketPtr packet = mediacore::makePacket();
    auto pull = [&] {
        int rc;
        while ((rc = encoder.pull(packet.get())) >= 0) {
            times.emplace_back(packet->pts, packet->dts);
            av_packet_unref(packet.get());
        }
        return rc;
    };
    for (int i = 0; i < pictures; ++i) {
        mediacore::FramePtr frame = mediacore::makeFrame();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = 64;
        frame->height = 64;
        EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        for (int plane = 0; plane < 3; ++plane)
            std::memset(frame->data[plane], 128, size_t(frame->linesize[plane]) * (plane ? 32 : 64));
        frame->pts = first + i * (rate / 25);
        EXPECT_GE(encoder.push(frame.get(), AVRational{1, rate}), 0);
        pull();
    }
    EXPECT_GE(encoder.push(nullptr, AVRational{1, rate}), 0);
    EXPECT_EQ(pull(), AVERROR_EOF);
    return times;
}

} // namespace

TEST(FewPicturesEncode, HevcDecodingTimesFollowThePictures) {
    for (int pictures : {1, 2, 3, 5}) {
        SCOPED_TRACE(std::to_string(pictures) + " pictures");
        // An encode before, far on a fine clock, leaves its reordering delay in the memory the next encoder takes
        // (as the first piece of a copy join does for the second).
        encodeHevc(6, int64_t(1) << 40, 90000);
        const auto times = encodeHevc(pictures);
        ASSERT_EQ(times.size(), size_t(pictures));
        const AVRational base = {1, 25};
        int64_t last = INT64_MIN;
        for (const auto& [pts, dts] : times) {
            ASSERT_NE(pts, AV_NOPTS_VALUE);
            ASSERT_NE(dts, AV_NOPTS_VALUE);
            // Decoded no later than shown, and no earlier than the encoder's reordering of a few pictures needs.
            EXPECT_LE(dts, pts);
            EXPECT_LE(av_rescale_q(pts - dts, base, AVRational{1, 1000}), 200) << "pts " << pts << " dts " << dts;
            EXPECT_GT(dts, last);
            last = dts;
        }
    }
}
