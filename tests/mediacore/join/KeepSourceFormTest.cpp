// Where Keep Original must encode pictures again (a range inside a group of pictures, a rotation, a merge of
// ranges), the new pictures keep the source's form: its chroma subsampling, bit depth, alpha plane, field order,
// colour description and, in MOV, the HEVC tag players look for.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first video stream's form as ffprobe reads it, by entry name.
std::map<std::string, std::string> videoForm(const std::string& path) {
    std::istringstream lines(
        captureOutput("ffprobe -v error -select_streams v:0 -show_entries "
                      "stream=pix_fmt,field_order,color_transfer,color_primaries,codec_tag_string -of default=nw=1 " +
                      MediaFixtures::quote(path)));
    std::map<std::string, std::string> form;
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            form[line.substr(0, equals)] = line.substr(equals + 1);
    return form;
}

// The mean of the alpha plane in a 16x16 square at (x, y) of the first picture, decoded by libvpx (FFmpeg's own VP9
// decoder leaves the alpha out); -1 when there is none to read.
double alphaAt(const std::string& path, int x, int y) {
    const std::string out = captureOutput("ffmpeg -nostdin -v info -c:v libvpx-vp9 -i " + MediaFixtures::quote(path) +
                                          " -frames:v 1 -vf alphaextract,crop=16:16:" + std::to_string(x) + ":" +
                                          std::to_string(y) + ",signalstats,metadata=print -f null - 2>&1");
    const std::string key = "signalstats.YAVG=";
    const size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::stod(out.substr(at + key.size()));
}

// XDCAM-like: MPEG-2 4:2:2, interlaced with the top field first, in MXF; a key picture every 12.
std::string interlacedMpeg2Mxf() {
    return MediaFixtures::make("form_mpeg2_422_tff.mxf",
                               "-f lavfi -i testsrc2=size=320x192:rate=25:duration=2 "
                               "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                               "-vf setfield=tff,format=yuv422p -c:v mpeg2video -flags +ildct+ilme -top 1 -b:v 4M "
                               "-g 12 -c:a pcm_s16le -f mxf");
}

// HLG: HEVC 10-bit, BT.2020 with the ARIB STD-B67 transfer, tagged hvc1 in MOV; a key picture every second.
std::string hlgHevcMov() {
    return MediaFixtures::make("form_hevc_hlg_10bit.mov",
                               "-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 "
                               "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                               "-vf format=yuv420p10le -c:v libx265 -x265-params log-level=error:keyint=25 "
                               "-color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -tag:v hvc1 "
                               "-c:a aac");
}

// VP9 with an alpha plane, opaque on the left half and mostly clear on the right, in WebM.
std::string alphaVp9Webm() {
    return MediaFixtures::make("form_vp9_alpha.webm",
                               "-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 "
                               "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                               "-vf \"format=yuva420p,geq=lum=lum(X\\,Y):cb=cb(X\\,Y):cr=cr(X\\,Y):"
                               "a=if(lt(X\\,160)\\,255\\,64)\" -c:v libvpx-vp9 -b:v 300k -g 25 -auto-alt-ref 0 "
                               "-metadata:s:v alpha_mode=1 -c:a libopus");
}

using Job = std::function<bool(const std::string& source, const std::string& output)>;

// The batch cutter's kept range, inside groups of pictures at both ends.
bool cutInsideGroups(const std::string& source, const std::string& output) {
    return enginetest::convert(source, output, [](CONVERT_HANDLE h) {
               EXPECT_GT(apiMediaConvertSetCutTime(h, 300000, 1500000), 0);
           }) > 0;
}

// The batch cutter's Remove: the ranges around the removed one, joined by copy.
bool removeRange(const std::string& source, const std::string& output) {
    return jointest::copyJoin(source, {{0, 0.5}, {1.3, 2.0}}, output);
}

// The easy cutter's merge: ranges joined with no codec set.
bool mergeRanges(const std::string& source, const std::string& output) {
    jointest::Join join;
    return join.add(source, 0.3, 0.9) && join.add(source, 1.1, 1.7) &&
           apiMediaJoinSetOutputPath(join.h, output.c_str()) > 0 && apiMediaJoinStart(join.h) >= 0;
}

// The editor's rotation by a quarter turn.
bool rotate(const std::string& source, const std::string& output) {
    return enginetest::convert(source, output,
                               [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetRotateAngle(h, 90), 0); }) > 0;
}

struct JobCase {
    const char* name;
    Job run;
    bool keepsFields; // the pictures go through whole, not turned
};

const std::vector<JobCase>& jobs() {
    static const std::vector<JobCase> all = {{"cut inside groups", cutInsideGroups, true},
                                             {"copy join around a removed range", removeRange, true},
                                             {"merge of ranges", mergeRanges, true},
                                             {"rotation", rotate, false}};
    return all;
}

void expectSameForm(const std::string& source, const std::string& extension, bool alpha) {
    ASSERT_FALSE(source.empty());
    const std::map<std::string, std::string> theirs = videoForm(source);
    const std::string dir = MediaFixtures::freshDir("keep-form");
    for (const JobCase& job : jobs()) {
        SCOPED_TRACE(job.name);
        const std::string output = dir + "/" + std::to_string(&job - jobs().data()) + "." + extension;
        ASSERT_TRUE(job.run(source, output));
        const std::map<std::string, std::string> ours = videoForm(output);
        for (const char* entry : {"pix_fmt", "color_transfer", "color_primaries", "codec_tag_string"})
            EXPECT_EQ(ours.at(entry), theirs.at(entry)) << entry;
        if (job.keepsFields) {
            EXPECT_EQ(ours.at("field_order"), theirs.at("field_order"));
        }
        if (alpha) {
            // Opaque on the left, 64 on the right, as the source's first picture; turned clockwise, the left half
            // is the top one.
            const bool turned = !job.keepsFields;
            EXPECT_NEAR(alphaAt(output, turned ? 80 : 60, turned ? 60 : 80), 255, 8);
            EXPECT_NEAR(alphaAt(output, turned ? 80 : 240, turned ? 240 : 80), 64, 8);
        }
    }
}

} // namespace

TEST(KeepSourceForm, InterlacedMpeg2FourTwoTwoStaysSo) {
    EXPECT_EQ(videoForm(interlacedMpeg2Mxf()).at("field_order"), "tt");
    expectSameForm(interlacedMpeg2Mxf(), "mxf", false);
}

TEST(KeepSourceForm, HlgHevcTenBitKeepsItsDepthColourAndTag) {
    expectSameForm(hlgHevcMov(), "mov", false);
}

TEST(KeepSourceForm, Vp9KeepsItsAlpha) {
    EXPECT_NEAR(alphaAt(alphaVp9Webm(), 240, 80), 64, 8);
    expectSameForm(alphaVp9Webm(), "webm", true);
}
