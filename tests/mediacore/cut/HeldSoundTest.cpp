#include "cut/HeldSound.h"

#include <gtest/gtest.h>

#include <vector>

using mediacore::FramePtr;
using mediacore::HeldSound;

namespace {

// A frame of `samples` stereo samples at 48 kHz starting at `pts` (in 1/48000).
FramePtr soundFrame(int64_t pts, int samples) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = 48000;
    av_channel_layout_default(&frame->ch_layout, 2);
    frame->nb_samples = samples;
    frame->pts = pts;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

} // namespace

// Three frames of 960 samples (20 ms each) held from a cut at 1 s: what a take up to a time gives, whole or cut.
TEST(HeldSound, TakesTheFramesBeforeATimeAndCutsTheOneAcrossIt) {
    struct Case {
        int64_t untilUs;
        bool cut;
        std::vector<int> samples; // the frames taken, in order
        int64_t endUs;            // the end of the sound held afterwards
    };
    const Case cases[] = {
        {1'000'000, false, {}, 1'060'000},             // nothing starts before the cut's start
        {1'040'000, false, {960, 960}, 1'060'000},     // two whole frames end there
        {1'050'000, false, {960, 960}, 1'060'000},     // the third goes on past 1.05 s: it waits
        {1'050'000, true, {960, 960, 480}, 1'060'000}, // or is cut there
        {1'040'000, true, {960, 960}, 1'060'000},      // on a frame's edge nothing is cut
        {1'000'010, true, {}, 1'060'000},              // less than half a sample: nothing
        {2'000'000, false, {960, 960, 960}, 1'060'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.untilUs) + (c.cut ? " cut" : ""));
        HeldSound held;
        held.begin(1'000'000);
        EXPECT_EQ(held.endUs(), 1'000'000);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(held.hold(soundFrame(960 * i, 960).get(), AVRational{1, 48000}, 1'000'000), 0);
        std::vector<int> taken;
        AVRational timeBase{0, 1};
        while (FramePtr frame = held.take(c.untilUs, c.cut, timeBase)) {
            taken.push_back(frame->nb_samples);
            EXPECT_EQ(av_cmp_q(timeBase, AVRational{1, 48000}), 0);
        }
        EXPECT_EQ(taken, c.samples);
        EXPECT_EQ(held.endUs(), c.endUs);
    }
}

TEST(HeldSound, ASampleOfPcmTakesItsOwnSizeAndOfOtherSoundHalfAsMuchAgainAsSoFar) {
    AVCodecContext* pcm = avcodec_alloc_context3(nullptr);
    pcm->codec_id = AV_CODEC_ID_PCM_S16LE;
    av_channel_layout_default(&pcm->ch_layout, 2);
    EXPECT_DOUBLE_EQ(HeldSound::bytesPerSample(pcm, 0, 0), 4.0);
    AVCodecContext* mp3 = avcodec_alloc_context3(nullptr);
    mp3->codec_id = AV_CODEC_ID_MP3;
    mp3->sample_rate = 48000;
    av_channel_layout_default(&mp3->ch_layout, 2);
    mp3->bit_rate = 0;
    EXPECT_DOUBLE_EQ(HeldSound::bytesPerSample(mp3, 0, 0), 4.0); // nothing tells: as 16-bit PCM
    mp3->bit_rate = 192000;
    EXPECT_DOUBLE_EQ(HeldSound::bytesPerSample(mp3, 0, 0), 0.75); // 0.5 a sample, and half as much again
    EXPECT_DOUBLE_EQ(HeldSound::bytesPerSample(mp3, 1000, 4000), 0.375);
    avcodec_free_context(&pcm);
    avcodec_free_context(&mp3);
}
