/*
 * Checks that the builder turns settings, a source format and a target into a straight chain of
 * named filters with option values, and that the chain opens and runs in a real filter graph. Each
 * test builds a plan and checks its chain, which runs from "buffer" or "abuffer" to a sink, and
 * chosen options. Where a picture must come out, it pushes frames through runOneFrame and checks
 * the size that comes out. The last tests drive FilterGraph directly with hand-built plans:
 * awkward option values, then unknown filters and options.
 */
#include "stages/FilterGraphBuilder.h"
#include "mediacore/EngineTestSupport.h"
#include "stages/FilterGraph.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <filesystem>

using namespace mediacore;

using enginetest::source320x240;

namespace {

// Takes the chain by value and erases every entry equal to name, so tests can compare chains
// whether or not the builder put setsar in them; an absent name returns the chain unchanged.
std::vector<std::string> without(std::vector<std::string> chain, const std::string& name) {
    chain.erase(std::remove(chain.begin(), chain.end(), name), chain.end());
    return chain;
}

// Runs two grey frames of the source's shape, 1/25 s apart, through the plan; returns the first that comes out.
FramePtr runOneFrame(const FilterGraphPlan& plan, const VideoFrameFormat& source, int64_t pts = 0) {
    FilterGraph graph;
    // A failed open records a failure carrying the plan's description; the isOpen check then
    // returns null, so the caller's ASSERT_TRUE stops the case.
    EXPECT_EQ(graph.open(plan), 0) << plan.describe();
    if (!graph.isOpen())
        return nullptr;
    FramePtr in = makeFrame();
    in->width = source.width;
    in->height = source.height;
    in->format = source.pixelFormat;
    in->pts = pts;
    // Allocates planes for the width, height and format set above with default alignment;
    // make_writable then makes sure they can be filled.
    EXPECT_GE(av_frame_get_buffer(in.get(), 0), 0);
    EXPECT_GE(av_frame_make_writable(in.get()), 0);
    // Fills three planes with 128; the planes after the first get half the rows, which fits a
    // format whose colour planes have half the height.
    for (int plane = 0; plane < 3; ++plane)
        memset(in->data[plane], 128, in->linesize[plane] * (plane ? source.height / 2 : source.height));
    EXPECT_GE(graph.push(in.get()), 0);
    // Moves the same frame on by one frame at 25 per second in the source's time base, e.g. three
    // thousand six hundred ticks when the time base is 1/90000, so the graph sees two distinct
    // timestamps.
    in->pts += av_rescale_q(1, AVRational{1, 25}, source.timeBase);
    EXPECT_GE(graph.push(in.get()), 0);
    // A null push ends the input, so filters that hold frames back give them up before the pull.
    EXPECT_GE(graph.push(nullptr), 0);
    FramePtr out = makeFrame();
    // A negative pull, no frame or an error, gives null, which the callers' ASSERT_TRUE catches.
    if (graph.pull(out.get()) < 0)
        return nullptr;
    return out;
}
} // namespace

TEST(FilterGraphBuilder, RotationTurnsThePixelsClockwise) {
    struct Case {
        std::optional<int> angle;
        bool applyStreamRotation;
        int streamRotation;
        std::vector<std::string> filters; // between source and sink
        int width, height;
    };
    // Angles are taken modulo a full turn: -90 acts as 270 and 450 as 90, each one transpose that
    // swaps the size, while 180 is two flips that keep it. The stream's rotation only counts when
    // applyStreamRotation is set, and it adds to the angle: 90 plus 90 gives two transposes and
    // 320x240 again.
    const Case cases[] = {
        {std::nullopt, false, 0, {}, 320, 240},
        {0, false, 0, {}, 320, 240},
        {90, false, 0, {"transpose"}, 240, 320},
        {180, false, 0, {"hflip", "vflip"}, 320, 240},
        {270, false, 0, {"transpose"}, 240, 320},
        {-90, false, 0, {"transpose"}, 240, 320},
        {450, false, 0, {"transpose"}, 240, 320},
        {360, false, 90, {}, 320, 240},                    // a conversion ignores the stream's rotation
        {std::nullopt, true, 90, {"transpose"}, 240, 320}, // a snapshot applies it
        {90, true, 90, {"transpose", "transpose"}, 320, 240},
    };
    for (const Case& c : cases) {
        ConvertSettings settings;
        settings.rotateAngle = c.angle;
        VideoTarget target;
        target.applyStreamRotation = c.applyStreamRotation;
        VideoFrameFormat source = source320x240(c.streamRotation);
        FilterGraphBuilder builder(settings);
        FilterGraphPlan plan = builder.video(source, target);
        std::vector<std::string> chain = plan.chain();
        // Guards the iterator arithmetic below, which needs at least the two ends.
        ASSERT_GE(chain.size(), 2u);
        EXPECT_EQ(chain.front(), "buffer");
        EXPECT_EQ(chain.back(), "buffersink");
        EXPECT_EQ(std::vector<std::string>(chain.begin() + 1, chain.end() - 1), c.filters) << plan.describe();
        // editedSize must predict the plan's output without running it; e.g. a quarter turn of
        // 320x240 gives 240x320.
        EXPECT_EQ(builder.editedSize(source, target), std::make_pair(c.width, c.height));

        // Running the plan confirms that the frame really comes out at the predicted size.
        FramePtr out = runOneFrame(plan, source);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width, c.width);
        EXPECT_EQ(out->height, c.height);
    }
    // The direction: a quarter turn clockwise is transpose "clock", counter-clockwise "cclock".
    ConvertSettings settings;
    settings.rotateAngle = 90;
    // The chain alone cannot tell 90 from 270, since both give one transpose; only the dir option
    // differs.
    FilterGraphPlan plan = FilterGraphBuilder(settings).video(source320x240(), VideoTarget());
    EXPECT_EQ(plan.option(plan.find("transpose"), "dir"), "clock");
    settings.rotateAngle = 270;
    plan = FilterGraphBuilder(settings).video(source320x240(), VideoTarget());
    EXPECT_EQ(plan.option(plan.find("transpose"), "dir"), "cclock");
}

TEST(FilterGraphBuilder, SizeRateAndFormat) {
    ConvertSettings settings;
    VideoTarget target;
    target.width = 640;
    target.height = 360;
    target.frameRate = AVRational{30, 1};
    target.pixelFormats = {AV_PIX_FMT_YUV420P};
    VideoFrameFormat source = source320x240();
    FilterGraphPlan plan = FilterGraphBuilder(settings).video(source, target);
    // The order is fixed: rate first, then size, then pixel format. setsar is dropped from the
    // comparison so the check does not depend on it.
    EXPECT_EQ(without(plan.chain(), "setsar"),
              (std::vector<std::string>{"buffer", "fps", "scale", "format", "buffersink"}));
    EXPECT_EQ(plan.option(plan.find("scale"), "w"), "640");
    EXPECT_EQ(plan.option(plan.find("fps"), "fps"), "30/1");
    // With rounding down, the first frame, pushed at pts 0, keeps pts 0, as checked below.
    EXPECT_EQ(plan.option(plan.find("fps"), "round"), "down");
    EXPECT_EQ(plan.option(plan.find("format"), "pix_fmts"), "yuv420p");
    FramePtr out = runOneFrame(plan, source);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pts, 0);
    EXPECT_EQ(out->width, 640);
    EXPECT_EQ(out->height, 360);

    // The same size as the source: no scaler at all.
    target.width = 320;
    target.height = 240;
    plan = FilterGraphBuilder(settings).video(source, target);
    EXPECT_EQ(plan.find("scale"), -1);
}

// A picture with alpha sent to a sink without it is laid on black, last, as the preview draws it; a sink that holds
// alpha (an encode that keeps it, a snapshot) or takes any format (the preview) gets its straight colours.
TEST(FilterGraphBuilder, AlphaIsLaidOnBlackWhereTheSinkDropsIt) {
    struct Case {
        AVPixelFormat source;
        std::vector<AVPixelFormat> sink;
        std::vector<std::string> filters; // between source and sink, setsar left out
    };
    // premultiply goes between scale and format only when the source has alpha and the sink's
    // formats have none, e.g. RGBA into YUV420P. A sink with alpha (YUVA444P10LE, BGRA) or a
    // source without it gets scale and format alone. An empty sink list adds no format filter at
    // all.
    const Case cases[] = {
        {AV_PIX_FMT_YUVA444P10LE, {AV_PIX_FMT_YUV420P}, {"scale", "premultiply", "format"}},
        {AV_PIX_FMT_RGBA, {AV_PIX_FMT_YUV420P}, {"scale", "premultiply", "format"}},
        {AV_PIX_FMT_YUVA420P, {AV_PIX_FMT_YUV422P10LE}, {"scale", "premultiply", "format"}},
        {AV_PIX_FMT_YUVA444P10LE, {AV_PIX_FMT_YUVA444P10LE}, {"scale", "format"}},
        {AV_PIX_FMT_ARGB, {AV_PIX_FMT_BGRA}, {"scale", "format"}},
        {AV_PIX_FMT_YUV420P, {AV_PIX_FMT_YUV420P}, {"scale", "format"}},
        {AV_PIX_FMT_YUVA444P10LE, {}, {"scale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.source));
        ConvertSettings settings;
        VideoTarget target;
        // The target is smaller than the 320x240 source, so every case has a scaler.
        target.width = 160;
        target.height = 120;
        target.pixelFormats = c.sink;
        VideoFrameFormat source = source320x240();
        source.pixelFormat = c.source;
        const FilterGraphPlan plan = FilterGraphBuilder(settings).video(source, target);
        const std::vector<std::string> chain = without(plan.chain(), "setsar");
        ASSERT_GE(chain.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(chain.begin() + 1, chain.end() - 1), c.filters) << plan.describe();
        const int premultiply = plan.find("premultiply");
        if (premultiply >= 0) {
            // The premultiply filter must be set to work in place.
            EXPECT_EQ(plan.option(premultiply, "inplace"), "1");
        }
    }
}

// An HDR source is tone-mapped first where the consumer's colours are standard (the preview, a snapshot, an 8-bit
// encode), ending on a format the sink takes; a standard source goes into an HDR consumer's colours; a source of the
// consumer's own kind passes untouched. The graphs open.
TEST(FilterGraphBuilder, HdrPicturesAreBroughtIntoTheConsumersColours) {
    struct Case {
        const char* name;
        AVColorTransferCharacteristic transfer;
        ColourKind target;
        std::vector<AVPixelFormat> sink;
        std::vector<std::string> filters; // between source and sink
        const char* ends;                 // the stage's last format, "" where there is no stage
    };
    // The eight filters of the tone-mapping stage, in the order the builder gives them; the stage
    // has two format filters of its own.
    const std::vector<std::string> toneMap = {"zscale", "format", "zscale",   "tonemap",
                                              "zscale", "format", "sidedata", "sidedata"};
    auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A sink with a list of formats adds its own format filter after the stage; the preview's
    // empty list adds none.
    const std::vector<std::string> toneMapThenSink = then(toneMap, {"format"});
    const auto pq = AVCOL_TRC_SMPTE2084;
    const auto standard = ColourKind::Standard;
    // PQ and HLG sources going to standard colours get the whole tone map; PQ into PQ gets only
    // the sink's format. A standard or HLG source into PQ gets a zscale and a format, then the
    // sink's format. An untagged source into standard colours is left untouched.
    const Case cases[] = {
        {"PQ preview", pq, standard, {}, toneMap, "yuv420p"},
        {"HLG preview", AVCOL_TRC_ARIB_STD_B67, standard, {}, toneMap, "yuv420p"},
        {"PQ snapshot", pq, standard, {AV_PIX_FMT_BGRA}, toneMapThenSink, "yuv420p"},
        {"PQ into H.264", pq, standard, {AV_PIX_FMT_YUV420P}, toneMapThenSink, "yuv420p"},
        {"PQ into MJPEG", pq, standard, {AV_PIX_FMT_YUVJ420P}, toneMapThenSink, "yuvj420p"},
        {"PQ into HEVC 10-bit", pq, ColourKind::Pq, {AV_PIX_FMT_YUV420P10LE}, {"format"}, ""},
        {"standard into a PQ join",
         AVCOL_TRC_BT709,
         ColourKind::Pq,
         {AV_PIX_FMT_YUV420P10LE},
         {"zscale", "format", "format"},
         "yuv420p10le"},
        {"HLG into a PQ join",
         AVCOL_TRC_ARIB_STD_B67,
         ColourKind::Pq,
         {AV_PIX_FMT_YUV420P10LE},
         {"zscale", "format", "format"},
         "yuv420p10le"},
        {"untagged into H.264", AVCOL_TRC_UNSPECIFIED, standard, {AV_PIX_FMT_YUV420P}, {"format"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertSettings settings;
        VideoTarget target;
        target.pixelFormats = c.sink;
        target.colours = c.target;
        VideoFrameFormat source = source320x240();
        // Every case shares the same 10-bit source; only its transfer differs.
        source.pixelFormat = AV_PIX_FMT_YUV420P10LE;
        source.colorTransfer = c.transfer;
        const FilterGraphPlan plan = FilterGraphBuilder(settings).video(source, target);
        const std::vector<std::string> chain = plan.chain();
        ASSERT_GE(chain.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(chain.begin() + 1, chain.end() - 1), c.filters) << plan.describe();
        if (*c.ends) {
            // The stage's own format filter: the last one before any the sink adds.
            const int stageFormat = plan.find("format", plan.find("format") + (c.target == ColourKind::Standard));
            EXPECT_EQ(plan.option(stageFormat, "pix_fmts"), c.ends) << plan.describe();
        }
        if (const int tonemap = plan.find("tonemap"); tonemap >= 0) {
            // The first zscale reads the source with its own transfer and BT.2020 primaries.
            EXPECT_EQ(plan.option(plan.find("zscale"), "tin"), av_color_transfer_name(c.transfer));
            EXPECT_EQ(plan.option(plan.find("zscale"), "pin"), "bt2020");
        }
        FilterGraph graph;
        // Each plan must open in a real graph; no frames are run.
        EXPECT_EQ(graph.open(plan), 0) << plan.describe();
    }
}

TEST(FilterGraphBuilder, AudioVolumeAndFormat) {
    ConvertSettings settings;
    settings.mainAudioVolume = 0.5;
    AudioFrameFormat source;
    source.sampleRate = 44100;
    source.sampleFormat = AV_SAMPLE_FMT_FLTP;
    source.channels = 2;
    source.timeBase = AVRational{1, 44100};
    AudioTarget target;
    target.sampleRate = 48000;
    target.channels = 1;
    target.sampleFormats = {AV_SAMPLE_FMT_S16};
    // The volume differs from 1, so a volume filter is added. The target's rate, channel count and
    // sample format differ from the source's, so an aformat is added too.
    FilterGraphPlan plan = FilterGraphBuilder(settings).audio(source, target);
    EXPECT_EQ(plan.chain(), (std::vector<std::string>{"abuffer", "volume", "aformat", "abuffersink"}));
    EXPECT_EQ(plan.option(plan.find("volume"), "volume"), "0.5");
    // The source's two channels are named stereo on abuffer, and the target's one channel is named
    // mono on aformat.
    EXPECT_EQ(plan.option(plan.find("aformat"), "channel_layouts"), "mono");
    EXPECT_EQ(plan.option(plan.find("abuffer"), "channel_layout"), "stereo");
    FilterGraph graph;
    EXPECT_EQ(graph.open(plan), 0) << plan.describe();

    settings.mainAudioVolume = 1.0;
    // At unit volume and with a default target, nothing goes between source and sink.
    plan = FilterGraphBuilder(settings).audio(source, AudioTarget());
    EXPECT_EQ(plan.chain(), (std::vector<std::string>{"abuffer", "abuffersink"}));
}

// Option values go to each filter through the option API, so a path may contain anything a file name can.
TEST(FilterGraph, OptionValuesAreNeverParsedAsGraphSyntax) {
    std::string dir = MediaFixtures::freshDir("filtergraph");
    // The name holds quotes, a comma, a colon, a semicolon, brackets, an equals sign and non-ASCII
    // letters, which graph description syntax would read as separators or quoting.
    std::string odd = dir + "/it's a \"clip\", part 1:2; [x] = ünïcødé.png";
    std::filesystem::copy_file(MediaFixtures::png(), odd);
    FilterGraphPlan plan;
    // A movie source reads the file itself, so this plan needs no buffer filter in front.
    plan.append("movie", {{"filename", odd}});
    plan.append("buffersink");
    FilterGraph graph;
    ASSERT_EQ(graph.open(plan), 0) << plan.describe();
    FramePtr frame = makeFrame();
    ASSERT_GE(graph.pull(frame.get()), 0);
    // The decoded frame has the fixture image's size, which shows the file was found under its odd
    // name.
    EXPECT_EQ(frame->width, 64);
    EXPECT_EQ(frame->height, 48);
    // Only reached when the asserts above pass; a failure leaves the directory behind.
    std::filesystem::remove_all(dir);
}

TEST(FilterGraph, UnknownFilterOrOptionFailsCleanly) {
    FilterGraphPlan plan;
    plan.append("nosuchfilter");
    FilterGraph graph;
    // An unknown filter name makes open return a negative value.
    EXPECT_LT(graph.open(plan), 0);
    FilterGraphPlan badOption;
    badOption.append("buffer", {{"video_size", "320x240"}, {"pix_fmt", "yuv420p"}, {"time_base", "1/25"}});
    // A known filter with an unknown option must also fail, not be skipped.
    badOption.append("scale", {{"nosuchoption", "1"}});
    badOption.append("buffersink");
    EXPECT_LT(graph.open(badOption), 0);
    // After the failed open, the graph does not report itself open.
    EXPECT_FALSE(graph.isOpen());
}
