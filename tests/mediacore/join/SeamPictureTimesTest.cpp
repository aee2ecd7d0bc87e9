// A copy join of ranges whose sound is lossy keeps each picture's time at the seams: a range's last sound frame,
// which cannot be cut, runs on past its pictures by part of a frame, and the next range's pictures start where the
// pictures before them end, not after that frame. The output keeps the source's rate.
#include "mediacore/JoinTestSupport.h"

#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace jointest;

namespace {

// 8 s of DV at 25 pictures a second under AAC (frames of 1024 samples) at `sampleRate`, in a QuickTime file.
std::string dvWithAac(int sampleRate) {
    return MediaFixtures::make("seam_dv_aac_" + std::to_string(sampleRate) + ".mov",
                               PictureNumbers::videoSource("25", 8, 720, 576) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
                                   ":duration=8 -c:v dvvideo -pix_fmt yuv420p -c:a aac");
}

std::vector<int> numbersOutside(const std::string& clip, double from, double to) {
    const std::vector<int> numbers = PictureNumbers::read(clip);
    const std::vector<double> times = PictureNumbers::times(clip);
    std::vector<int> kept;
    for (size_t i = 0; i < numbers.size() && i < times.size(); ++i)
        if (times[i] < from - 1e-6 || times[i] >= to - 1e-6)
            kept.push_back(numbers[i]);
    return kept;
}

} // namespace

TEST(SeamPictureTimes, EachPictureKeepsItsTimeWhereTheSoundBeforeTheSeamRunsOn) {
    struct Case {
        std::string what;
        double rate; // the source's pictures a second
        std::string extension;
        std::function<bool(const std::string&)> join; // writes the join to the path it is given
        std::function<std::vector<int>()> wanted;     // the numbers of the pictures it holds, in order
    };
    std::vector<Case> cases;
    struct Removed {
        int sampleRate;
        double from, to; // seconds
    };
    for (const Removed& r : {Removed{48000, 2.03, 4.05}, Removed{48000, 2.0, 4.0}, Removed{44100, 2.03, 4.05}}) {
        const std::string clip = dvWithAac(r.sampleRate);
        cases.push_back({"DV .mov, AAC at " + std::to_string(r.sampleRate) + " Hz, " + std::to_string(r.from) + "-" +
                             std::to_string(r.to) + " s removed",
                         25, ".mov",
                         [clip, r](const std::string& out) {
                             return copyJoin(clip, {{0, r.from}, {r.to, ffprobe(clip).duration}}, out);
                         },
                         [clip, r] { return numbersOutside(clip, r.from, r.to); }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = MediaFixtures::freshDir("seam-pictures") + "/joined" + c.extension;
        ASSERT_TRUE(c.join(out));
        const std::vector<int> wanted = c.wanted();
        const std::vector<int> got = PictureNumbers::read(out);
        EXPECT_EQ(got, wanted) << "got " << PictureNumbers::describe(got) << ", wanted "
                               << PictureNumbers::describe(wanted);

        // Every picture lasts one picture of the source's rate, the one before the seam too.
        const std::vector<double> times = PictureNumbers::times(out);
        ASSERT_EQ(times.size(), got.size());
        double longest = 0;
        for (size_t i = 1; i < times.size(); ++i)
            longest = std::max(longest, times[i] - times[i - 1]);
        EXPECT_NEAR(longest, 1 / c.rate, 0.001);
        const FfprobeResult probe = ffprobe(out);
        ASSERT_NE(probe.firstVideo(), nullptr);
        ASSERT_NE(probe.firstAudio(), nullptr);
        EXPECT_NEAR(probe.firstVideo()->frameRate, c.rate, 0.001) << "the source's rate";
        EXPECT_NEAR(probe.firstVideo()->duration, double(got.size()) / c.rate, 0.001);
        // The sound lasts as long as the pictures, within one of its frames.
        const double frame = soundPacket(out);
        EXPECT_GT(frame, 0);
        EXPECT_NEAR(probe.firstAudio()->duration, double(got.size()) / c.rate, frame);
    }
}
