// Copy joins of whole clips play what a player shows of each clip: pictures an edit list hides before a clip's
// start stay hidden at the seam, and every stream's timestamps keep rising.
#include "mediacore/JoinTestSupport.h"

#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

using namespace jointest;

namespace {
// 200 numbered pictures (8 s at 25 fps), a key frame every 2 s, with sound.
std::string numbered() {
    return MediaFixtures::make("whole_join_numbered.mp4",
                               PictureNumbers::videoSource("25", 8) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=8"
                                   " -c:v libx264 -x264-params keyint=50:min-keyint=50:scenecut=0 -c:a aac");
}

// The last 2.5 s of numbered(), cut by copying: it starts at the key frame of 4 s, and its edit list hides the
// 38 pictures before 5.52 s.
std::string cutByCopy() {
    const std::string source = numbered();
    return MediaFixtures::make("whole_join_cut.mp4", "-ss 5.5 -i " + MediaFixtures::quote(source) + " -c copy");
}

// 100 numbered pictures (4 s) as HEVC with AAC, copied whole by the engine (the copy keeps the sound's priming
// packet before 0, as the source does).
std::string hevcCopy() {
    const std::string source =
        MediaFixtures::make("whole_join_hevc.mp4", PictureNumbers::videoSource("25", 4) +
                                                       " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4"
                                                       " -c:v libx265 -x265-params log-level=none -c:a aac");
    const std::string copy = MediaFixtures::freshDir("whole-join-hevc") + "/copy.mp4";
    EXPECT_GT(enginetest::convert(source, copy), 0);
    return copy;
}

int copyJoin(const std::vector<std::string>& clips, const std::string& output) {
    Join join;
    for (const std::string& clip : clips)
        EXPECT_TRUE(join.add(clip)) << clip;
    EXPECT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
    return apiMediaJoinStart(join.h);
}

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(CopyJoinWholeClips, PicturesAnEditListHidesStayHidden) {
    const std::string whole = numbered(), cut = cutByCopy(), hevc = hevcCopy();
    ASSERT_FALSE(cut.empty());
    ASSERT_EQ(PictureNumbers::read(cut), PictureNumbers::range(138, 199));
    struct Case {
        std::vector<std::string> clips;
        const char* output;
        std::vector<int> pictures;
    };
    const Case cases[] = {
        {{whole, cut}, "after.mp4", joined(PictureNumbers::range(0, 199), PictureNumbers::range(138, 199))},
        {{cut, whole}, "before.mkv", joined(PictureNumbers::range(138, 199), PictureNumbers::range(0, 199))},
        {{hevc, hevc}, "hevc.mp4", joined(PictureNumbers::range(0, 99), PictureNumbers::range(0, 99))},
        {{hevc, hevc}, "hevc.mkv", joined(PictureNumbers::range(0, 99), PictureNumbers::range(0, 99))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string output = MediaFixtures::freshDir("whole-join") + "/" + c.output;
        ASSERT_GE(copyJoin(c.clips, output), 0);
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, c.pictures) << PictureNumbers::describe(numbers);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}
