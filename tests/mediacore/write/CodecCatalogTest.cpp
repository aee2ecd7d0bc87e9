/*
 * Checks the catalogue that maps codec names to encoders, file paths to muxers, and muxers to the
 * codecs they take. It also checks CodecFrameSizes, which says whether a codec can encode a
 * picture size and pixel shape and which usual codec a container falls back to. Each test walks a
 * table of cases, and each failure message names the input that broke.
 */
#include "write/CodecCatalog.h"
#include "write/CodecFrameSizes.h"

#include <gtest/gtest.h>

using namespace mediacore;

TEST(CodecCatalog, ResolvesCommonAndEncoderNames) {
    struct Case {
        const char* name;
        AVMediaType type;
        const char* encoder; // nullptr: refused
    };
    // Names match ignoring case and surrounding spaces, and either a common name or an encoder
    // name resolves. A name of the other media type, an unknown name or an empty one is refused.
    const Case cases[] = {
        {"H264", AVMEDIA_TYPE_VIDEO, "libx264"},      {"h.264", AVMEDIA_TYPE_VIDEO, "libx264"},
        {" avc ", AVMEDIA_TYPE_VIDEO, "libx264"},     {"HEVC", AVMEDIA_TYPE_VIDEO, "libx265"},
        {"H265", AVMEDIA_TYPE_VIDEO, "libx265"},      {"MPEG4", AVMEDIA_TYPE_VIDEO, "mpeg4"},
        {"mpeg-4", AVMEDIA_TYPE_VIDEO, "mpeg4"},      {"VP9", AVMEDIA_TYPE_VIDEO, "libvpx-vp9"},
        {"vp8", AVMEDIA_TYPE_VIDEO, "libvpx"},        {"libx264", AVMEDIA_TYPE_VIDEO, "libx264"},
        {"LIBX264", AVMEDIA_TYPE_VIDEO, "libx264"},   {"mpeg2video", AVMEDIA_TYPE_VIDEO, "mpeg2video"},
        {"AAC", AVMEDIA_TYPE_AUDIO, "aac"},           {"mp3", AVMEDIA_TYPE_AUDIO, "libmp3lame"},
        {"OPUS", AVMEDIA_TYPE_AUDIO, "libopus"},      {"FLAC", AVMEDIA_TYPE_AUDIO, "flac"},
        {"PCM", AVMEDIA_TYPE_AUDIO, "pcm_s16le"},     {"pcm_s24le", AVMEDIA_TYPE_AUDIO, "pcm_s24le"},
        {"Vorbis", AVMEDIA_TYPE_AUDIO, "libvorbis"},  {"AC3", AVMEDIA_TYPE_AUDIO, "ac3"},
        {"AAC", AVMEDIA_TYPE_VIDEO, nullptr},         {"H264", AVMEDIA_TYPE_AUDIO, nullptr},
        {"NoSuchCodec", AVMEDIA_TYPE_VIDEO, nullptr}, {"", AVMEDIA_TYPE_AUDIO, nullptr},
    };
    for (const Case& c : cases) {
        CodecCatalog::Choice choice;
        bool ok = CodecCatalog::resolve(c.name, c.type, choice);
        if (!c.encoder) {
            EXPECT_FALSE(ok) << c.name;
            continue;
        }
        ASSERT_TRUE(ok) << c.name;
        ASSERT_NE(choice.encoder, nullptr) << c.name;
        EXPECT_STREQ(choice.encoder->name, c.encoder) << c.name;
        // Only a copy request sets copy; a resolved name always carries an encoder.
        EXPECT_FALSE(choice.copy);
    }
}

TEST(CodecCatalog, CopyKeepsTheStreamInAnyCase) {
    // Copy resolves in any case and with spaces around it, and leaves no encoder.
    for (const char* name : {"copy", "COPY", " Copy "}) {
        CodecCatalog::Choice choice;
        ASSERT_TRUE(CodecCatalog::resolve(name, AVMEDIA_TYPE_VIDEO, choice)) << name;
        EXPECT_TRUE(choice.copy);
        EXPECT_EQ(choice.encoder, nullptr);
    }
}

TEST(CodecCatalog, ContainersByExtension) {
    struct Case {
        const char* path;
        const char* muxer;
        bool audioOnly;
        AVCodecID rejected; // a codec the container cannot hold, NONE when not tested
    };
    // Extensions match in any case (.MKV), and .m4a gives the ipod muxer. Each rejected codec is
    // one the container cannot hold: PCM in MP4, H.264 in WebM, AAC in MP3.
    const Case cases[] = {
        {"/x/a.mp4", "mp4", false, AV_CODEC_ID_PCM_S16LE}, {"/x/a.MKV", "matroska", false, AV_CODEC_ID_NONE},
        {"/x/a.mov", "mov", false, AV_CODEC_ID_NONE},      {"/x/a.avi", "avi", false, AV_CODEC_ID_NONE},
        {"/x/a.webm", "webm", false, AV_CODEC_ID_H264},    {"/x/a.mp3", "mp3", true, AV_CODEC_ID_AAC},
        {"/x/a.m4a", "ipod", true, AV_CODEC_ID_NONE},      {"/x/a.wav", "wav", true, AV_CODEC_ID_NONE},
    };
    for (const Case& c : cases) {
        const AVOutputFormat* format = CodecCatalog::containerFor(c.path);
        ASSERT_NE(format, nullptr) << c.path;
        EXPECT_STREQ(format->name, c.muxer) << c.path;
        EXPECT_EQ(CodecCatalog::isAudioOnly(c.path), c.audioOnly) << c.path;
        if (c.rejected != AV_CODEC_ID_NONE) {
            EXPECT_FALSE(CodecCatalog::accepts(format, c.rejected)) << c.path;
        }
    }
    // An unknown extension or none at all gives null rather than a guessed muxer.
    EXPECT_EQ(CodecCatalog::containerFor("/x/a.nosuchext"), nullptr);
    EXPECT_EQ(CodecCatalog::containerFor("/x/noextension"), nullptr);
    EXPECT_TRUE(CodecCatalog::accepts(CodecCatalog::containerFor("a.mp4"), AV_CODEC_ID_H264));
    // Named in MOV's table, written by FFmpeg in MP4 only (the header of a .mov fails).
    for (AVCodecID id : {AV_CODEC_ID_OPUS, AV_CODEC_ID_VP9, AV_CODEC_ID_AV1}) {
        EXPECT_FALSE(CodecCatalog::accepts(CodecCatalog::containerFor("a.mov"), id)) << avcodec_get_name(id);
        EXPECT_TRUE(CodecCatalog::accepts(CodecCatalog::containerFor("a.mp4"), id)) << avcodec_get_name(id);
    }
    // Named in MOV's table, written by FFmpeg in neither ("Not yet implemented").
    EXPECT_FALSE(CodecCatalog::accepts(CodecCatalog::containerFor("a.mov"), AV_CODEC_ID_VP8));
    // MXF holds DNxHD, and a .vob is the DVD form, which holds AC-3 (before: the SVCD form, which does not).
    EXPECT_TRUE(CodecCatalog::accepts(CodecCatalog::containerFor("a.mxf"), AV_CODEC_ID_DNXHD));
    EXPECT_STREQ(CodecCatalog::containerFor("a.vob")->name, "dvd");
    EXPECT_TRUE(CodecCatalog::accepts(CodecCatalog::containerFor("a.vob"), AV_CODEC_ID_AC3));
    // kind groups muxers by family: .m4v counts as mp4 and the DVD muxer as mpeg.
    EXPECT_EQ(CodecCatalog::kind(CodecCatalog::containerFor("a.m4v")), "mp4");
    EXPECT_EQ(CodecCatalog::kind(CodecCatalog::containerFor("a.vob")), "mpeg");
}

TEST(CodecFrameSizes, FixedSizeCodecsTakeTheirSizesOnlyAndContainersFallBack) {
    struct Case {
        AVCodecID codec;
        int width, height;
        bool takes;
    };
    // DV, H.263 and H.261 take only the sizes they list, and a turned size such as 576x720 is
    // refused. H.264 and MPEG-4 take odd sizes such as 350x256 or 720x544, but not a zero width.
    const Case sizes[] = {
        {AV_CODEC_ID_DVVIDEO, 720, 576, true},  {AV_CODEC_ID_DVVIDEO, 720, 480, true},
        {AV_CODEC_ID_DVVIDEO, 720, 544, false}, {AV_CODEC_ID_DVVIDEO, 576, 720, false},
        {AV_CODEC_ID_H263, 352, 288, true},     {AV_CODEC_ID_H263, 128, 96, true},
        {AV_CODEC_ID_H263, 1408, 1152, true},   {AV_CODEC_ID_H263, 352, 256, false},
        {AV_CODEC_ID_H263, 288, 352, false},    {AV_CODEC_ID_H261, 176, 144, true},
        {AV_CODEC_ID_H261, 320, 240, false},    {AV_CODEC_ID_H264, 350, 256, true},
        {AV_CODEC_ID_MPEG4, 720, 544, true},    {AV_CODEC_ID_H264, 0, 256, false},
    };
    for (const Case& c : sizes)
        EXPECT_EQ(CodecFrameSizes::takes(c.codec, c.width, c.height), c.takes)
            << avcodec_get_name(c.codec) << " " << c.width << "x" << c.height;

    struct Container {
        const char* path;
        int width, height;
        AVCodecID usual; // AV_CODEC_ID_NONE: the container holds no codec that takes the size
    };
    // The usual codec is the container's first that takes the size: .3gp keeps H.263 at 352x288
    // but moves to H.264 at 352x256, and .dv has none for 720x544.
    const Container containers[] = {
        {"a.dv", 720, 576, AV_CODEC_ID_DVVIDEO}, {"a.dv", 720, 544, AV_CODEC_ID_NONE},
        {"a.3gp", 352, 288, AV_CODEC_ID_H263},   {"a.3gp", 352, 256, AV_CODEC_ID_H264},
        {"a.mov", 720, 544, AV_CODEC_ID_H264},   {"a.avi", 720, 544, AV_CODEC_ID_MPEG4},
    };
    for (const Container& c : containers) {
        const AVOutputFormat* container = CodecCatalog::containerFor(c.path);
        ASSERT_NE(container, nullptr) << c.path;
        EXPECT_EQ(CodecFrameSizes::usualCodecFor(container, c.width, c.height), c.usual)
            << c.path << " " << c.width << "x" << c.height;
        // holds is true exactly when some usual codec was found.
        EXPECT_EQ(CodecFrameSizes::holds(c.path, c.width, c.height), c.usual != AV_CODEC_ID_NONE) << c.path;
    }
    EXPECT_TRUE(CodecFrameSizes::holds("a.mp3", 720, 544)); // sound only: no picture to hold
}

// MPEG-2 states square pixels or the whole picture's shape (4:3, 16:9, 2.21:1); a crop of any other shape of
// non-square pixels takes a codec that states them where the container holds one.
TEST(CodecFrameSizes, Mpeg2StatesPixelsOnlyInThePictureShapesItNames) {
    struct Case {
        AVCodecID codec;
        int width, height;
        AVRational aspect;
        bool states;
    };
    // The picture's shape is width × aspect / height: 720 × 64 / (576 × 45) is about 1.78, or
    // 16:9, while 720x544 at 64:45 gives about 1.88, a shape MPEG-2 cannot name. An aspect of 0/1
    // counts as square.
    const Case cases[] = {
        {AV_CODEC_ID_MPEG2VIDEO, 720, 576, {64, 45}, true},   // 16:9
        {AV_CODEC_ID_MPEG2VIDEO, 720, 576, {16, 15}, true},   // 4:3
        {AV_CODEC_ID_MPEG2VIDEO, 1440, 1080, {4, 3}, true},   // 16:9
        {AV_CODEC_ID_MPEG2VIDEO, 400, 300, {4, 3}, true},     // 16:9
        {AV_CODEC_ID_MPEG2VIDEO, 192, 96, {221, 200}, true},  // 2.21:1
        {AV_CODEC_ID_MPEG2VIDEO, 192, 64, {1, 1}, true},      // square pixels, any shape
        {AV_CODEC_ID_MPEG2VIDEO, 720, 544, {64, 45}, false},  // 1.88:1
        {AV_CODEC_ID_MPEG2VIDEO, 1440, 1048, {4, 3}, false},  // 1.83:1
        {AV_CODEC_ID_MPEG2VIDEO, 192, 64, {221, 200}, false}, // 3.3:1
        {AV_CODEC_ID_H264, 720, 544, {64, 45}, true},
        {AV_CODEC_ID_MPEG2VIDEO, 720, 544, {0, 1}, true}, // none stated: square
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodecFrameSizes::statesPixelAspect(c.codec, c.width, c.height, c.aspect), c.states)
            << avcodec_get_name(c.codec) << " " << c.width << "x" << c.height << " of " << c.aspect.num << ":"
            << c.aspect.den;

    struct Container {
        const char* path;
        int width, height;
        AVRational aspect;
        AVCodecID usual;
    };
    // At 1440x1048 and 4:3, about 1.83, .m2t falls from MPEG-2 to H.264. A .vob has no other codec
    // to fall to, so it gives none.
    const Container containers[] = {
        {"a.m2t", 1440, 1048, {4, 3}, AV_CODEC_ID_H264},
        {"a.ts", 400, 300, {4, 3}, AV_CODEC_ID_MPEG2VIDEO},
        {"a.vob", 720, 544, {64, 45}, AV_CODEC_ID_NONE},
        {"a.vob", 720, 576, {64, 45}, AV_CODEC_ID_MPEG2VIDEO},
    };
    for (const Container& c : containers) {
        const AVOutputFormat* container = CodecCatalog::containerFor(c.path);
        ASSERT_NE(container, nullptr) << c.path;
        EXPECT_EQ(CodecFrameSizes::usualCodecFor(container, c.width, c.height, c.aspect), c.usual)
            << c.path << " " << c.width << "x" << c.height;
    }
}
