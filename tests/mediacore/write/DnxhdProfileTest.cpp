// DNxHD's encoder opens interlaced pictures only in the older DNxHD forms, each of a fixed size, depth and data rate;
// its DNxHR profiles, which take any size, code whole frames only. An interlaced DNxHD source encoded again (a
// merge, a join of a trimmed clip) was given a DNxHR profile with its fields apart, and the encoder refused to open.
#include "write/DnxhdProfile.h"
#include "write/Encoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
}

#include <string>

using mediacore::DnxhdProfile;
using mediacore::Encoder;

namespace {

struct Case {
    const char* what;
    int width;
    int height;
    AVPixelFormat format;
    AVFieldOrder fields;
    double rate;         // frames a second
    int64_t bitRate;     // what the encoder is asked for (the source's), bit/s
    const char* profile; // the profile chosen
    int64_t chosenRate;  // the bit rate the encoder is given with fields apart, bit/s
    bool fieldCoded;
    int frameBytes; // a DNxHD form's fixed picture size; 0: DNxHR's, which varies
};

// The source's own rates are those of its form at its frame rate: 606208 bytes a frame, 121.2 Mbit/s at 25 frames a
// second, 145.3 at 29.97; 917504 bytes, 183.5 and 219.9 Mbit/s.
const Case kCases[] = {
    {"1080i25 DNxHD 120", 1920, 1080, AV_PIX_FMT_YUV422P, AV_FIELD_TT, 25, 121'241'600, "dnxhd", 120'000'000, true,
     606208},
    {"1080i29.97 DNxHD 145", 1920, 1080, AV_PIX_FMT_YUV422P, AV_FIELD_BB, 30000.0 / 1001, 145'344'935, "dnxhd",
     145'000'000, true, 606208},
    {"1080i25 DNxHD 185", 1920, 1080, AV_PIX_FMT_YUV422P, AV_FIELD_TT, 25, 183'500'800, "dnxhd", 185'000'000, true,
     917504},
    {"1080i25 DNxHD 10-bit, its rate unknown: the highest", 1920, 1080, AV_PIX_FMT_YUV422P10LE, AV_FIELD_TT, 25, 0,
     "dnxhd", 220'000'000, true, 917504},
    {"1440x1080i25 DNxHD 120", 1440, 1080, AV_PIX_FMT_YUV422P, AV_FIELD_TT, 25, 121'241'600, "dnxhd", 120'000'000, true,
     606208},
    {"1080p25 DNxHD", 1920, 1080, AV_PIX_FMT_YUV422P, AV_FIELD_PROGRESSIVE, 25, 121'241'600, "dnxhr_sq", 0, false, 0},
    {"interlaced at a size no DNxHD form has", 1280, 720, AV_PIX_FMT_YUV422P, AV_FIELD_TT, 25, 90'000'000, "dnxhr_sq",
     0, false, 0},
    {"interlaced 4:4:4, which no DNxHD form codes in fields", 1920, 1080, AV_PIX_FMT_YUV444P10LE, AV_FIELD_TT, 25,
     350'000'000, "dnxhr_444", 0, false, 0},
};

// Encodes one grey picture; the packet's size, or a negative code where the encoder does not open or encode.
int encodeOne(const Case& c, Encoder& encoder) {
    Encoder::Video video;
    video.codec = avcodec_find_encoder(AV_CODEC_ID_DNXHD);
    if (!video.codec)
        return AVERROR_ENCODER_NOT_FOUND;
    video.width = c.width;
    video.height = c.height;
    video.pixelFormat = c.format;
    video.frameRate = av_d2q(c.rate, 100000);
    video.timeBase = av_inv_q(video.frameRate);
    video.bitRate = c.bitRate;
    video.form.fieldOrder = c.fields;
    if (int rc = encoder.open(video); rc < 0)
        return rc;
    mediacore::FramePtr frame = mediacore::makeFrame();
    frame->format = c.format;
    frame->width = c.width;
    frame->height = c.height;
    frame->pts = 0;
    if (int rc = av_frame_get_buffer(frame.get(), 0); rc < 0)
        return rc;
    const ptrdiff_t lines[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};
    av_image_fill_black(frame->data, lines, c.format, AVCOL_RANGE_MPEG, c.width, c.height);
    if (int rc = encoder.push(frame.get(), video.timeBase); rc < 0)
        return rc;
    if (int rc = encoder.push(nullptr, video.timeBase); rc < 0)
        return rc;
    mediacore::PacketPtr packet = mediacore::makePacket();
    if (int rc = encoder.pull(packet.get()); rc < 0)
        return rc;
    return packet->size;
}

} // namespace

TEST(DnxhdProfile, InterlacedPicturesTakeTheFieldCodedDnxhdFormNearestTheSourcesRate) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const DnxhdProfile::Choice choice = DnxhdProfile::choose(
            c.width, c.height, c.format, c.fields == AV_FIELD_TT || c.fields == AV_FIELD_BB, c.bitRate);
        EXPECT_STREQ(choice.profile, c.profile);
        EXPECT_EQ(choice.bitRate, c.chosenRate);
        EXPECT_EQ(choice.fieldCoded, c.fieldCoded);

        // FFmpeg's encoder opens with the choice, its fields apart where chosen, in the form of the wanted size.
        Encoder encoder;
        const int size = encodeOne(c, encoder);
        char error[AV_ERROR_MAX_STRING_SIZE] = {};
        ASSERT_GT(size, 0) << "the encoder refused: " << av_make_error_string(error, sizeof error, size);
        EXPECT_EQ((encoder.context()->flags & AV_CODEC_FLAG_INTERLACED_DCT) != 0, c.fieldCoded);
        if (c.frameBytes > 0) {
            EXPECT_EQ(size, c.frameBytes);
        }
    }
}
