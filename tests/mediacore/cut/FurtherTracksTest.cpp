// An output in the source's own kind of file keeps the source's codecs, and with them every sound and subtitle track
// the file holds and the chapters of its range: a film with a second language, subtitles and chapters keeps them
// through a cut, a copy and a copy join. A job that chooses the sound track, or writes another kind of file, keeps
// one sound track as before.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/MultiTrackClip.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using MultiTrackClip::Span;

namespace {

// Source ranges of the player's timeline (seconds), each on a picture's start; 0 as an end: the file's end.
using Ranges = std::vector<std::pair<double, double>>;

// The ranges with the file's end put in for 0.
Ranges resolved(const Ranges& ranges, double end) {
    Ranges out = ranges;
    for (auto& range : out)
        if (range.second <= 0)
            range.second = end;
    return out;
}

struct Case {
    const char* name;
    const char* extension;
    Ranges ranges;
    // Writes `output` from `source`'s ranges (resolved); whether the job said it succeeded.
    std::function<bool(const std::string& source, const std::string& output, const Ranges& ranges)> run;
    const char* tracks; // what the output holds (MultiTrackClip::tracks)
    bool timedTracks;   // the subtitles and the chapters of the ranges come along
};

bool cut(const std::string& source, const std::string& output, double from, double to, int audioIndex = -1) {
    return enginetest::convert(source, output, [&](CONVERT_HANDLE h) {
               if (from > 0 || to > 0) {
                   EXPECT_GT(apiMediaConvertSetCutTime(h, int64_t(from * 1e6), int64_t(to * 1e6)), 0);
               }
               if (audioIndex >= 0) {
                   EXPECT_GT(apiMediaConvertSetAudioIndex(h, audioIndex), 0);
               }
           }) > 0;
}

bool cutRange(const std::string& source, const std::string& output, const Ranges& ranges) {
    return cut(source, output, ranges.front().first, ranges.front().second);
}

bool joinRanges(const std::string& source, const std::string& output, const Ranges& ranges) {
    Ranges clips = ranges;
    for (auto& clip : clips)
        if (clip.first == 0 && clip.second == ffprobe(source).duration)
            clip = {0, 0}; // the whole file, as the windows give it
    return jointest::copyJoin(source, clips, output);
}

std::vector<Case> cases() {
    const char* all = MultiTrackClip::kAllTracks;
    return {
        {"WholeCopy", "mkv", {{0, 0}}, [](auto& s, auto& o, auto&) { return cut(s, o, 0, 0); }, all, true},
        // From inside a group of pictures: the head is encoded, the rest copied (SmartCut).
        {"CutInside", "mkv", {{0.52, 1.92}}, cutRange, all, true},
        // From a key picture to the end.
        {"CutFromKey", "mkv", {{1.02, 0}}, cutRange, all, true},
        // From inside a cue that starts before the key picture the reading starts from.
        {"CutInsideACue", "mkv", {{1.22, 0}}, cutRange, all, true},
        {"CopyJoin", "mkv", {{0, 0.82}, {1.62, 0}}, joinRanges, all, true},
        {"CopyJoinItself", "mkv", {{0, 0}, {0, 0}}, joinRanges, all, true},
        // The German track chosen: the one sound track stands.
        {"ChosenSound",
         "mkv",
         {{0.52, 1.92}},
         [](auto& s, auto& o, const Ranges& r) { return cut(s, o, r[0].first, r[0].second, 2); },
         "h264 ac3/6/ger subrip/eng",
         true},
        // Another kind of file: its usual codecs, one sound track.
        {"OtherContainer", "mp4", {{0.52, 1.92}}, cutRange, "h264 aac/2", false},
    };
}

class FurtherTracks : public ::testing::TestWithParam<Case> {};

TEST_P(FurtherTracks, KeepsEveryTrackAndTheChaptersOfItsRanges) {
    const Case& c = GetParam();
    const std::string source = MultiTrackClip::matroska();
    ASSERT_FALSE(source.empty());
    ASSERT_EQ(MultiTrackClip::tracks(source), MultiTrackClip::kAllTracks);
    const std::string output =
        MediaFixtures::freshDir(std::string("further-") + c.name) + "/out." + std::string(c.extension);
    const double end = ffprobe(source).duration;
    const Ranges ranges = resolved(c.ranges, end);
    ASSERT_TRUE(c.run(source, output, ranges)) << c.name;

    EXPECT_EQ(MultiTrackClip::tracks(output), c.tracks) << c.name;
    const std::vector<Span> cues = MultiTrackClip::events(source), chapters = MultiTrackClip::chaptersOf(source);
    std::vector<Span> wantedCues, wantedChapters;
    double at = 0, length = 0;
    for (const auto& [from, stop] : ranges) {
        for (Span s : MultiTrackClip::within(cues, from, stop))
            wantedCues.push_back({s.start + at, s.end + at});
        for (Span s : MultiTrackClip::within(chapters, from, stop))
            wantedChapters.push_back({s.start + at, s.end + at});
        at += stop - from;
    }
    length = at;
    if (c.timedTracks) {
        const std::vector<Span> gotCues = MultiTrackClip::events(output);
        EXPECT_TRUE(MultiTrackClip::near(gotCues, wantedCues))
            << c.name << ": cues " << MultiTrackClip::describe(gotCues) << "; wanted "
            << MultiTrackClip::describe(wantedCues);
        const std::vector<Span> gotChapters = MultiTrackClip::chaptersOf(output);
        EXPECT_TRUE(MultiTrackClip::near(gotChapters, wantedChapters))
            << c.name << ": chapters " << MultiTrackClip::describe(gotChapters) << "; wanted "
            << MultiTrackClip::describe(wantedChapters);
    } else {
        EXPECT_TRUE(MultiTrackClip::chaptersOf(output).empty()) << c.name;
    }
    // Every sound track lasts as long as the pictures, give or take a sound packet at each end of each range.
    const double slack = 0.05 * double(2 * c.ranges.size());
    const FfprobeResult probe = ffprobe(output);
    int sound = 0;
    for (const FfprobeStream& s : probe.streams) {
        if (s.codecType != "audio")
            continue;
        const double lasts = MultiTrackClip::span(output, "a:" + std::to_string(sound++));
        EXPECT_NEAR(lasts, length, slack) << c.name << ": sound track " << sound << " (" << s.codecName << ")";
    }
    EXPECT_TRUE(ffmpegDecodesCleanly(output)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Jobs, FurtherTracks, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A split by size: pieces under a size limit, each from where the one before stopped (the limited end), as the
// splitter writes them. Every piece keeps every track, its sound tracks as long as its pictures, and the cues and
// chapters of its range; the pieces hold every picture once. Before, a size limit left every further track and the
// chapters out: each piece held the pictures and the first sound track only.
TEST(FurtherTracksSizeSplit, EveryPieceKeepsEveryTrack) {
    const std::string source = MultiTrackClip::matroska();
    ASSERT_FALSE(source.empty());
    const std::vector<int> all = PictureNumbers::read(source);
    ASSERT_FALSE(all.empty());
    const double sourceEnd = ffprobe(source).duration;
    const std::vector<Span> cues = MultiTrackClip::events(source), chapters = MultiTrackClip::chaptersOf(source);
    const int64_t limit = int64_t(std::filesystem::file_size(source)) / 3;
    const std::string dir = MediaFixtures::freshDir("further-size-split");

    std::vector<int> pictures;
    int64_t start = 0;
    int pieces = 0;
    for (; pieces < 12; ++pieces) {
        SCOPED_TRACE("piece " + std::to_string(pieces) + " from " + std::to_string(start) + " µs");
        const std::string piece = dir + "/piece" + std::to_string(pieces) + ".mkv";
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        if (start > 0) {
            ASSERT_GT(apiMediaConvertSetCutTime(job.h, start, int64_t(sourceEnd * 1e6)), 0);
        }
        ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, piece.c_str()), 0);
        ASSERT_GT(apiMediaConvertStart(job.h), 0);
        EXPECT_LE(int64_t(std::filesystem::file_size(piece)), limit);
        const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
        const double from = start / 1e6, to = end > 0 ? end / 1e6 : sourceEnd;

        EXPECT_EQ(MultiTrackClip::tracks(piece), MultiTrackClip::kAllTracks);
        const std::vector<int> numbers = PictureNumbers::read(piece);
        pictures.insert(pictures.end(), numbers.begin(), numbers.end());
        const double length = MultiTrackClip::span(piece, "v:0");
        for (const char* sound : {"a:0", "a:1"})
            EXPECT_NEAR(MultiTrackClip::span(piece, sound), length, 0.05) << sound;
        std::vector<Span> wantedCues = MultiTrackClip::within(cues, from, to);
        const std::vector<Span> gotCues = MultiTrackClip::events(piece);
        EXPECT_TRUE(MultiTrackClip::near(gotCues, wantedCues))
            << "cues " << MultiTrackClip::describe(gotCues) << "; wanted " << MultiTrackClip::describe(wantedCues);
        const std::vector<Span> wantedChapters = MultiTrackClip::within(chapters, from, to);
        const std::vector<Span> gotChapters = MultiTrackClip::chaptersOf(piece);
        EXPECT_TRUE(MultiTrackClip::near(gotChapters, wantedChapters))
            << "chapters " << MultiTrackClip::describe(gotChapters) << "; wanted "
            << MultiTrackClip::describe(wantedChapters);
        EXPECT_TRUE(ffmpegDecodesCleanly(piece));
        if (end <= 0)
            break;
        ASSERT_GT(end, start);
        start = end;
    }
    EXPECT_GE(pieces, 2) << "the limit is a third of the file";
    EXPECT_EQ(pictures, all) << PictureNumbers::describe(pictures);
}

} // namespace

namespace {

// Two films of one kind, each in its own file, joined by copy whole, as the joiner's copy does: the output keeps
// every track, each film's cues and chapters where the film falls, every track's times rising. Before, two .mp4 or
// .mov films (whose subtitles' set-up ends with each file's own bit rates) lost their second sound track, their
// subtitles and their chapters, and so did two Matroska films that attach fonts of their own.
TEST(FurtherTracksFilms, TwoFilmsJoinedByCopyKeepEveryTrackTheirCuesAndChapters) {
    using MultiTrackClip::Form;
    for (const Form form : {Form::Matroska, Form::Mp4, Form::QuickTime}) {
        const std::vector<std::string> films = {MultiTrackClip::film(form, 2.4), MultiTrackClip::film(form, 1.6)};
        ASSERT_FALSE(films[0].empty() || films[1].empty());
        const std::string tracks = MultiTrackClip::tracks(films[0]);
        SCOPED_TRACE(films[0] + ": " + tracks);
        ASSERT_EQ(MultiTrackClip::tracks(films[1]), tracks);
        const std::string output =
            MediaFixtures::freshDir("further-films") + "/joined" + films[0].substr(films[0].rfind('.'));
        jointest::Join join;
        for (const std::string& film : films)
            ASSERT_TRUE(join.add(film));
        ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
        ASSERT_GE(apiMediaJoinStart(join.h), 0);

        EXPECT_EQ(MultiTrackClip::tracks(output), tracks);
        std::vector<Span> wantedCues, wantedChapters;
        double at = 0;
        for (const std::string& film : films) {
            const double end = MultiTrackClip::span(film, "v:0");
            for (Span s : MultiTrackClip::within(MultiTrackClip::events(film), 0, end))
                wantedCues.push_back({s.start + at, s.end + at});
            for (Span s : MultiTrackClip::within(MultiTrackClip::chaptersOf(film), 0, end))
                wantedChapters.push_back({s.start + at, s.end + at});
            at += end;
        }
        const std::vector<Span> gotCues = MultiTrackClip::events(output);
        EXPECT_TRUE(MultiTrackClip::near(gotCues, wantedCues))
            << "cues " << MultiTrackClip::describe(gotCues) << "; wanted " << MultiTrackClip::describe(wantedCues);
        const std::vector<Span> gotChapters = MultiTrackClip::chaptersOf(output);
        EXPECT_TRUE(MultiTrackClip::near(gotChapters, wantedChapters))
            << "chapters " << MultiTrackClip::describe(gotChapters) << "; wanted "
            << MultiTrackClip::describe(wantedChapters);
        const std::vector<double> times = ffprobePacketTimes(output, "s:0", "dts_time");
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GT(times[i], times[i - 1]) << "subtitle packet " << i;
        for (const char* sound : {"a:0", "a:1"})
            EXPECT_NEAR(MultiTrackClip::span(output, sound), at, 0.1) << sound;
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

} // namespace

namespace {

// The editor's removal of a middle range with its sound track chosen: each kept range is cut into a piece of its
// own with that track, then the pieces are joined by copy. A piece's subtitles end with the empty, timeless event
// the MP4 writer closes them with; the join keeps each event once, its times rising. Before, a .mov or .mp4 film
// joined so held two events at the first piece's end (0.416 s).
TEST(FurtherTracksFilms, PiecesWithTheChosenSoundJoinWithTheirCuesOnce) {
    using MultiTrackClip::Form;
    for (const Form form : {Form::Mp4, Form::QuickTime}) {
        const std::string film = MultiTrackClip::film(form, 2.4);
        ASSERT_FALSE(film.empty());
        SCOPED_TRACE(film);
        const std::string extension = film.substr(film.rfind('.'));
        const std::string dir = MediaFixtures::freshDir("further-pieces");
        const double end = ffprobe(film).duration;
        // Both ends inside pictures, as the editor's handles leave them.
        const Ranges ranges = {{0, 0.416}, {1.416, end}};
        std::vector<std::string> pieces;
        for (const auto& [from, to] : ranges) {
            pieces.push_back(dir + "/piece" + std::to_string(pieces.size()) + extension);
            ASSERT_TRUE(cut(film, pieces.back(), from, to, 1));
        }
        const std::string output = dir + "/joined" + extension;
        jointest::Join join;
        for (const std::string& piece : pieces)
            ASSERT_TRUE(join.add(piece));
        ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
        ASSERT_GE(apiMediaJoinStart(join.h), 0);

        EXPECT_EQ(MultiTrackClip::tracks(output), "h264 aac/2/eng mov_text/eng bin_data/eng");
        const std::vector<double> times = ffprobePacketTimes(output, "s:0", "dts_time");
        ASSERT_FALSE(times.empty());
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GT(times[i], times[i - 1]) << "subtitle packet " << i;
        std::vector<Span> wanted;
        double at = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            for (Span s : MultiTrackClip::within(MultiTrackClip::events(film), ranges[i].first, ranges[i].second))
                wanted.push_back({s.start + at, s.end + at});
            at += MultiTrackClip::span(pieces[i], "v:0");
        }
        const std::vector<Span> got = MultiTrackClip::events(output);
        EXPECT_TRUE(MultiTrackClip::near(got, wanted))
            << "cues " << MultiTrackClip::describe(got) << "; wanted " << MultiTrackClip::describe(wanted);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

} // namespace
