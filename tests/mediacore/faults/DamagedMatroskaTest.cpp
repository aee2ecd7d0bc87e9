// Matroska and WebM files whose times damage changed: block times set to extremes, a cluster time of all ones.
// Each job on the damaged file writes what the undamaged file's same job writes (the damage moved times, it took no
// picture or sound away), as the ffprobe and ffmpeg programs read the outputs.

#include "MatroskaLayout.h"
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using faulttest::decodedSoundSeconds;

namespace {

// Numbered pictures, `rate` a second, and a tone of `sampleRate`, `seconds` long, in the given codecs (and filters
// after the numbered source).
std::string numberedClip(const std::string& name, double seconds, const std::string& filters, const std::string& codecs,
                         const std::string& rate = "25", int sampleRate = 48000) {
    const std::string tone = " -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
                             ":duration=" + std::to_string(seconds) + " ";
    const std::string pictures =
        filters.empty() ? PictureNumbers::videoSource(rate, seconds) : NumberedClips::videoThen(filters, rate, seconds);
    return MediaFixtures::make(name, pictures + tone + codecs);
}

// 10 s of H.264 + AAC in Matroska, pictures 25 to 65 ms apart (the blocks state no length).
std::string variableRateMatroska() {
    return numberedClip("damaged_mkv_vfr.mkv", 10,
                        "settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2)+0.01*mod(floor(N/5)\\,2))/TB'",
                        "-fps_mode passthrough -enc_time_base -1 -c:v libx264 -preset ultrafast -c:a aac");
}

// 10 s of H.264 with B-frames + AAC (or `sound`) in Matroska, 25 pictures a second for 5 s, then 34 (the blocks
// state no length).
std::string reorderedVariableRateMatroska(const std::string& sound = "aac") {
    const std::string tone = " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 ";
    return MediaFixtures::make(
        sound == "aac" ? "damaged_mkv_vfr_bframes.mkv" : "damaged_mkv_vfr_bframes_" + sound + ".mkv",
        NumberedClips::videoThen("settb=1/1000,setpts='if(lt(N\\,125)\\,N*0.04\\,5+(N-125)/34)/TB'", "25", 11.8) +
            tone + "-fps_mode passthrough -enc_time_base -1 -c:v libx264 -preset veryfast -bf 3 -c:a " + sound +
            " -t 10");
}

// 6 s of AV1 + Opus in WebM.
std::string av1Webm() {
    return numberedClip("damaged_mkv_av1.webm", 6, "",
                        "-c:v libaom-av1 -cpu-used 8 -usage realtime -g 50 -c:a libopus");
}

// 6 s of H.264 with B-frames + AAC in Matroska, a cluster a second.
std::string reorderedMatroska() {
    return numberedClip("damaged_mkv_bframes.mkv", 6, "",
                        "-c:v libx264 -preset veryfast -bf 2 -c:a aac -cluster_time_limit 1000");
}

// 3 s of VP9 + Opus in WebM.
std::string vp9Webm() {
    return numberedClip("damaged_mkv_vp9.webm", 3, "", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus");
}

// 40 s of H.264 + AAC in Matroska: its late clusters start past 32.767 s, so a block time of -32767 ms places a
// block in the file's past instead of before its start.
std::string longMatroska() {
    return numberedClip("damaged_mkv_40s.mkv", 40, "", "-c:v libx264 -preset ultrafast -c:a aac");
}

// 6 s of FFV1 + FLAC in Matroska, a cluster about every half second.
std::string losslessMatroska() {
    return numberedClip("damaged_mkv_ffv1.mkv", 6, "", "-c:v ffv1 -c:a flac");
}

// 6 s of FFV1 whose every picture is a key picture + FLAC in Matroska: a cluster about every 0.3 s, a cue for each.
std::string keyPicturesMatroska() {
    return numberedClip("damaged_mkv_ffv1_keys.mkv", 6, "", "-c:v ffv1 -g 1 -c:a flac");
}

enum class Kind {
    Encoded,      // a conversion into .mp4 (its codecs encoded)
    KeepOriginal, // a conversion into the source's own container, nothing set
    Copied,       // a conversion into the source's own container, both codecs "copy"
    SizeLimited,  // as Copied, limited to half the source's bytes
    CopyJoin,     // the clip joined by copying to the undamaged file
};

struct Job {
    Kind kind;
    double from = 0, to = 0; // seconds; 0, 0: the whole file
};

std::string extensionOf(const std::string& path) {
    return path.substr(path.rfind('.') + 1);
}

// `job` on `source` into a file of `dir` named after `name`; that file, or "" when the job failed.
std::string run(const Job& job, const std::string& source, const std::string& undamaged, const std::string& dir,
                const std::string& name) {
    const std::string output =
        dir + "/" + name + "." + (job.kind == Kind::Encoded ? std::string("mp4") : extensionOf(source));
    if (job.kind == Kind::CopyJoin) {
        jointest::Join join;
        EXPECT_NE(join.add(source, job.from, job.to), nullptr);
        EXPECT_NE(join.add(undamaged), nullptr);
        EXPECT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        EXPECT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
        return faulttest::joinGuarded(join.h) >= 0 ? output : "";
    }
    enginetest::Job convert;
    EXPECT_GT(apiMediaConvertSetInputMedia(convert.h, source.c_str()), 0) << source;
    if (job.to > 0) {
        EXPECT_GT(apiMediaConvertSetCutTime(convert.h, static_cast<int64_t>(job.from * 1e6),
                                            static_cast<int64_t>(job.to * 1e6)),
                  0);
    }
    if (job.kind == Kind::Encoded) {
        EXPECT_GT(apiMediaConvertSetVcodec(convert.h, "H264"), 0);
    }
    if (job.kind == Kind::Copied || job.kind == Kind::SizeLimited) {
        EXPECT_GT(apiMediaConvertSetVcodec(convert.h, "copy"), 0);
        EXPECT_GT(apiMediaConvertSetAcodec(convert.h, "copy"), 0);
    }
    if (job.kind == Kind::SizeLimited) {
        EXPECT_GT(
            apiMediaConvertSetLimitFileSize(convert.h, static_cast<int64_t>(std::filesystem::file_size(undamaged) / 2)),
            0);
    }
    EXPECT_GT(apiMediaConvertSetOutputPath(convert.h, output.c_str()), 0);
    return faulttest::convertGuarded(convert.h) > 0 ? output : "";
}

// `source` with its bytes changed by `damage`, under `name`.
std::string damaged(const std::string& source, const std::string& name,
                    const std::function<int(std::string&)>& damage) {
    return faulttest::damagedCopy(source, name, [damage](std::string& bytes) { return damage(bytes) > 0; });
}

int everyClusterTimeZero(std::string& bytes) {
    return matroskalayout::everyClusterTime(bytes, '\0');
}

int everyClusterTimeAllOnes(std::string& bytes) {
    return matroskalayout::everyClusterTime(bytes, '\xff');
}

// Each job of `jobs` on `source` damaged by `damage` writes what it writes from the undamaged file: the same
// pictures, as much sound (within a packet), a length in the header as long.
void expectSameAsUndamaged(const std::string& source, const std::function<int(std::string&)>& damage,
                           const std::string& label, const std::vector<Job>& jobs) {
    ASSERT_FALSE(source.empty()) << label;
    const std::string broken = damaged(source, label + "_damaged." + extensionOf(source), damage);
    ASSERT_FALSE(broken.empty()) << label;
    const std::string dir = MediaFixtures::freshDir("damaged-mkv-" + label);
    int n = 0;
    for (const Job& job : jobs) {
        const std::string name = label + "_job" + std::to_string(n++);
        SCOPED_TRACE(name + " " + std::to_string(job.from) + "-" + std::to_string(job.to));
        const std::string clean = run(job, source, source, dir, name + "_clean");
        ASSERT_FALSE(clean.empty());
        const std::string out = run(job, broken, source, dir, name + "_damaged");
        ASSERT_FALSE(out.empty()) << "the job on the damaged file failed";
        const std::vector<int> expected = PictureNumbers::read(clean);
        const std::vector<int> got = PictureNumbers::read(out);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(got, expected) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(expected);
        EXPECT_NEAR(decodedSoundSeconds(out), decodedSoundSeconds(clean), 0.05);
        EXPECT_NEAR(ffprobe(out).duration, ffprobe(clean).duration, 0.1);
    }
}

// A damage done to a source, and the jobs that write from it what they write from the undamaged file.
struct DamageCase {
    const char* label;
    std::string source;
    std::function<int(std::string&)> damage;
    std::vector<Job> jobs;
};

void expectEachSameAsUndamaged(const std::vector<DamageCase>& cases) {
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.label);
        expectSameAsUndamaged(c.source, c.damage, c.label, c.jobs);
    }
}

int cueTimesZero(std::string& bytes) {
    return matroskalayout::fillEach(bytes, matroskalayout::read(bytes).cueTimes, '\0');
}

int cuePositionsChanged(std::string& bytes) {
    // Each position's bytes all 0x55: within the file, at no cluster.
    return matroskalayout::fillEach(bytes, matroskalayout::read(bytes).cuePositions, '\x55') > 5 ? 1 : 0;
}

// The 5th and 9th clusters' bytes swapped, each cluster whole.
int twoClustersSwapped(std::string& bytes) {
    const std::vector<matroskalayout::ClusterTime> clusters = matroskalayout::read(bytes).clusters;
    if (clusters.size() < 10)
        return 0;
    // A cluster's element starts 6 bytes before its time's value (its 4-byte ID and 1-byte size fit 8 bytes of
    // size; the ffmpeg program writes the size in 8 bytes): found by its ID instead.
    const auto start = [&bytes](size_t timeAt) { return bytes.rfind("\x1F\x43\xB6\x75", timeAt); };
    const size_t a = start(clusters[4].at), b = start(clusters[5].at), c = start(clusters[8].at),
                 d = start(clusters[9].at);
    if (a == std::string::npos || d == std::string::npos)
        return 0;
    bytes =
        bytes.substr(0, a) + bytes.substr(c, d - c) + bytes.substr(b, c - b) + bytes.substr(a, b - a) + bytes.substr(d);
    return 1;
}

int middleClusterTimeAllOnes(std::string& bytes) {
    return matroskalayout::middleClusterTimeAllOnes(bytes) ? 1 : 0;
}

// Two 12 KB stretches of the file's bytes swapped, at 40% and 60% of it.
bool swappedStretches(std::string& bytes) {
    const size_t length = 12 * 1024, first = bytes.size() * 4 / 10, second = bytes.size() * 6 / 10;
    const std::string was = bytes.substr(first, length);
    bytes.replace(first, length, bytes.substr(second, length));
    bytes.replace(second, length, was);
    return true;
}

// What a swap leaves when the stretch it moves holds a cluster's header with the last blocks before it and lands in
// the middle of the next cluster: of two clusters of 4 s or more in a row, the second's first 1.9 s (an island of
// later blocks) come where the first started, then the first's own first 1.9 s, then the cluster after both; the
// blocks of the last 0.15 s before the first are lost, so the streams come back a little after where they stood.
// Built from the file's own clusters and blocks, each element whole and what is lost made Void: every reader reads
// it so, whatever bytes the encoder wrote.
bool islandOfLaterBlocks(std::string& bytes) {
    const matroskalayout::Layout layout = matroskalayout::read(bytes);
    const std::vector<size_t>& starts = layout.clusterStarts;
    if (starts.size() != layout.clusters.size())
        return false;
    const auto timeOf = [&](size_t cluster) { return matroskalayout::clusterTime(bytes, layout.clusters[cluster]); };
    size_t first = 1;
    while (first + 2 < starts.size() &&
           (timeOf(first + 1) - timeOf(first) < 4000 || timeOf(first + 2) - timeOf(first + 1) < 4000))
        ++first;
    if (first + 2 >= starts.size())
        return false;
    // Each block of cluster `cluster` from the first timed at or after `fromMs` (the cluster's own clock) made Void
    // up to the cluster's end; whether there was one.
    const auto lose = [&](std::string& into, size_t cluster, int64_t fromMs) {
        for (const matroskalayout::BlockTime& block : layout.blocks)
            if (block.element > starts[cluster] && block.element < starts[cluster + 1] &&
                matroskalayout::blockTime(bytes, block) >= fromMs) {
                matroskalayout::voidOut(into, block.element, starts[cluster + 1]);
                return true;
            }
        return false;
    };
    std::string mended = bytes;
    const int64_t before = static_cast<int64_t>(timeOf(first) - timeOf(first - 1));
    if (!lose(mended, first - 1, before - 150) || !lose(mended, first, 1900) || !lose(mended, first + 1, 1900))
        return false;
    const size_t a = starts[first], b = starts[first + 1], c = starts[first + 2];
    bytes = mended.substr(0, a) + mended.substr(b, c - b) + mended.substr(a, b - a) + mended.substr(c);
    return true;
}

// The numbers of `numbers` that stand in a run of at least three consecutive ones, each only where it is higher
// than the one kept before it.
std::vector<int> wholeRising(const std::vector<int>& numbers) {
    const auto follows = [&](size_t i) {
        return i > 0 && i < numbers.size() && numbers[i - 1] >= 0 && numbers[i] == numbers[i - 1] + 1;
    };
    std::vector<int> rising;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const bool inRun =
            (follows(i) && follows(i - 1)) || (follows(i) && follows(i + 1)) || (follows(i + 1) && follows(i + 2));
        if (inRun && (rising.empty() || numbers[i] > rising.back()))
            rising.push_back(numbers[i]);
    }
    return rising;
}

} // namespace

// A tenth of the blocks timed at an extreme of their cluster (+-32.767 s): the reader times each such block between
// its neighbours, so every job keeps what the undamaged file gives. Before, an encoded cut of 5.01-9.90 s of the
// variable-rate file held 113 pictures for 122 (a block before 0 had no time, and its picture was dropped), a cut
// of the 40 s file held 4.64 s of sound for 4.89 s, and a copy of the WebM (Keep Original) failed "write packet
// failed: Invalid argument" (a sound block placed after the next one).
TEST(DamagedMatroska, ExtremeBlockTimesAreTimedBetweenTheirNeighbours) {
    const auto extreme = matroskalayout::extremeBlockTimes;
    expectSameAsUndamaged(variableRateMatroska(), extreme, "vfr",
                          {{Kind::Encoded, 5.01, 9.90},
                           {Kind::KeepOriginal},
                           {Kind::KeepOriginal, 5.01, 9.90},
                           {Kind::Copied, 5.01, 9.90},
                           {Kind::CopyJoin}});
    expectSameAsUndamaged(av1Webm(), extreme, "av1",
                          {{Kind::Encoded}, {Kind::KeepOriginal}, {Kind::Copied, 1.0, 4.0}, {Kind::CopyJoin}});
    expectSameAsUndamaged(longMatroska(), extreme, "long", {{Kind::Encoded, 36.01, 39.9}, {Kind::Copied, 36.01, 39.9}});
}

// One block in fourteen timed anew (a 16-bit value drawn at random: within a jump of its neighbours, seconds after
// the file's end, or before its start), sound and pictures alike: a block whose stream comes back to where it stood
// at once is timed between its neighbours however near it strayed, so every job keeps what the undamaged file
// gives. A reordered picture is timed in the widest gap its neighbours' times leave, and the pictures after it get
// decoding times worked out from their presentation times. Before, a block a little off its place stayed there: the
// encoded cut of 5.01-9.90 s held picture 70 alone and 0.45 s of sound for 122 pictures (125-246) and 4.91 s, the
// copied cut 0-88 and 0.43 s for 0-246 and 4.89 s (a sound block 0.55 s ahead made the copy pass over those after
// it), and Keep Original stated 71.1 s for 10.05 s; the rate measured was 12.1 pictures a second for 24.9. With
// B-frames (25 then 34 pictures a second), a stray picture the next one is shown before kept its time, 20-36 s on,
// and the pictures after it were spread between it and the next stray: the encoded cut of 5.01-9.90 s held 122
// pictures, 120-241 one every 0.04 s, for the 166 (125-290) of the undamaged file, and the copied cut and Keep
// Original failed "write packet failed: Invalid argument" (decoding times equal to presentation times after it).
// A picture of a stream that does not reorder moved 0.1-0.45 s, nearer than a picture strays, is timed between its
// neighbours where it lies out of their order: before, each stayed where it was moved, and every picture after it
// that it lay after followed it by the stream's stated frame: the encoded cut of 5.01-9.90 s held 76 pictures
// (125-133 143 148 155-167 ...) for 122 (125-246), and Keep Original 146 for 250, most of them unreadable. With
// B-frames, a picture moved so later than its place is timed between its neighbours once decoded: before, each
// picture after it lay at or before it and followed it by the stated 40 ms while their own times stepped 29 ms, so
// the encoded cut of 5.01-9.90 s held 123 pictures (115-237) for 166 (125-290).
// A reordered picture set anew alone within a jump of its neighbours (8.9 s on, the B-frames file with Opus) is placed
// in its gap as a further one is: before, it kept its time, so the encoded cut of 5.01-9.90 s held 123 pictures
// (123-245) for 167 (125-291), the copied cut 256 for 294 and Keep Original 258 for 295 (123 135 139 143 ...
// unreadable), both lasting 13.86 s for 10.01 s.
// With B-frames, a picture moved later is told by the most pictures about it that follow one another in the order they
// are shown, so two moved later in a row, or one set onto a later picture's time, are timed between their neighbours
// too: before, only the three after it were looked at, and each kept its time, so every picture after them followed
// them by the stated 40 ms; the encoded cut of 5.01-9.90 s held 136 pictures (125-260) for 166 (125-290) with the
// generator seeded 10, 132 (125-256) seeded 42 (a picture set onto 9.226 s, another's time) and 123 (123-245) seeded
// 34 (a picture moved later beside one moved earlier).
// A sound block moved less than 0.1 s, whose stream's next block starts where it would end in its place, is timed
// there: before, it stood for where the sound was, and with a picture moved later just before it the two were taken
// for a cluster set back, every block after them moved on by as much: the encoded cut of the B-frames file with Opus
// held 165 pictures (123-287) for 167 (125-291) seeded 5, and with AAC 163 (125-287) for 166 seeded 12.
TEST(DamagedMatroska, BlockTimesSetAnewAreTimedBetweenTheirNeighbours) {
    // One block in fourteen, from the 8th on, changed as `change` says, drawing from a generator seeded `seed`.
    const auto everyFourteenth = [](unsigned seed, int16_t (*change)(int16_t was, std::mt19937 & random)) {
        return [seed, change](std::string& bytes) {
            const matroskalayout::Layout layout = matroskalayout::read(bytes);
            std::mt19937 random(seed);
            int changed = 0;
            for (size_t i = 7; i < layout.blocks.size(); i += 14, ++changed)
                matroskalayout::setBlockTime(bytes, layout.blocks[i],
                                             change(matroskalayout::blockTime(bytes, layout.blocks[i]), random));
            return changed;
        };
    };
    const auto anew = [&](unsigned seed) {
        return everyFourteenth(seed,
                               [](int16_t, std::mt19937& random) { return static_cast<int16_t>(random() & 0xffff); });
    };
    // Moved 0.1-0.45 s either way: nearer than a picture strays, out of the order of a stream that does not reorder.
    const auto slightly = [&](unsigned seed) {
        return everyFourteenth(seed, [](int16_t was, std::mt19937& random) {
            const int moved = 100 + static_cast<int>(random() % 350);
            return static_cast<int16_t>(was + (random() % 2 ? moved : -moved));
        });
    };
    expectEachSameAsUndamaged({
        {"vfr_anew",
         variableRateMatroska(),
         anew(14),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_anew",
         reorderedVariableRateMatroska(),
         anew(14),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_slightly", variableRateMatroska(), slightly(14), {{Kind::Encoded, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_opus_anew",
         reorderedVariableRateMatroska("libopus"),
         anew(14),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_slightly",
         reorderedVariableRateMatroska(),
         slightly(14),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_slightly_10",
         reorderedVariableRateMatroska(),
         slightly(10),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_slightly_42",
         reorderedVariableRateMatroska(),
         slightly(42),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_slightly_34",
         reorderedVariableRateMatroska(),
         slightly(34),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_slightly_12",
         reorderedVariableRateMatroska(),
         slightly(12),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
        {"vfr_bframes_opus_slightly_5",
         reorderedVariableRateMatroska("libopus"),
         slightly(5),
         {{Kind::Encoded, 5.01, 9.90}, {Kind::Copied, 5.01, 9.90}, {Kind::KeepOriginal}}},
    });
}

// The middle cluster's time all ones (65.535 s where it should say 3 s): its blocks are moved back by as much as
// its first sound block lies after the sound before it, and the reordered pictures get decoding times worked out
// from their mended times, so every job keeps what the undamaged file gives. Before (a 10 s file), the encoded file
// lasted 10.2 s for 10.03 s, and Keep Original failed "write packet failed: Invalid argument" (decoding times equal to
// the presentation times after the cluster).
TEST(DamagedMatroska, ClusterTimeAllOnesIsMovedBackToItsPlace) {
    expectSameAsUndamaged(reorderedMatroska(), middleClusterTimeAllOnes, "cluster",
                          {{Kind::Encoded}, {Kind::KeepOriginal}, {Kind::Copied, 2.0, 5.0}});
}

// Every cluster time set back to 0, or each set to all ones (the first cluster's one byte 0.255 s, the others'
// two bytes 65.535 s): each cluster starts its blocks where the one before it started, and the ffmpeg program
// still decodes every picture and all the sound. Each cluster set back is moved on to where the streams stand, so
// copies keep what the undamaged file gives. Before, the copy, Keep Original and the size-limited copy held the
// first cluster alone (pictures 0-11 and 0.58 s of sound of 6 s; 0-23 with the times all ones) and the copy join
// as much of the clip.
TEST(DamagedMatroska, ClustersSetBackGoOnWhereTheStreamsStand) {
    const std::string source = losslessMatroska();
    const struct {
        const char* label;
        int (*damage)(std::string&);
        std::vector<Job> jobs;
    } cases[] = {{"clusters_zero", everyClusterTimeZero, {{Kind::Copied}, {Kind::SizeLimited}, {Kind::CopyJoin}}},
                 {"clusters_ones", everyClusterTimeAllOnes, {{Kind::KeepOriginal}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string broken = damaged(source, std::string(c.label) + "_read.mkv", c.damage);
        ASSERT_FALSE(broken.empty());
        ASSERT_EQ(PictureNumbers::read(broken), PictureNumbers::range(0, 149));
        expectSameAsUndamaged(source, c.damage, c.label, c.jobs);
    }
}

namespace {

// 8 s of H.264, 24 pictures a second, and 5.1 AC-3 in Matroska, with `options` for the codecs and the muxer.
std::string ac3Matroska(const std::string& name, const std::string& options) {
    return MediaFixtures::make(name, PictureNumbers::videoSource("24", 8) +
                                         " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 -c:v libx264 "
                                         "-preset ultrafast -c:a ac3 -ac 6 -b:a 640k " +
                                         options);
}

// The lacing bits of the `nth` sound block (track 2, from 0) of cluster `cluster` (-1: the last) set to `bits`
// (fixed-size 0x04, EBML 0x06): the lace sizes its frame's first bytes give do not fit it. 1 where there is one.
int unfitSoundBlock(std::string& bytes, int cluster, size_t nth, char bits) {
    const matroskalayout::Layout layout = matroskalayout::read(bytes);
    const std::vector<size_t>& starts = layout.clusterStarts;
    const size_t at = cluster < 0 ? starts.size() - 1 : static_cast<size_t>(cluster);
    if (starts.empty() || at >= starts.size())
        return 0;
    const size_t end = at + 1 < starts.size() ? starts[at + 1] : bytes.size();
    size_t count = 0;
    for (const matroskalayout::BlockTime& block : layout.blocks)
        if (block.track == 2 && block.element > starts[at] && block.element < end && count++ == nth) {
            bytes[block.at + 2] = static_cast<char>(bytes[block.at + 2] | bits);
            return 1;
        }
    return 0;
}

// The lacing bits of every sound block (track 2) from the `from`-th on set to `bits` (Xiph 0x02, EBML 0x06), the
// `unfit`-th one's (-1: none) to EBML lacing.
bool lacedSoundBlocks(std::string& bytes, int from, char bits, int unfit) {
    int count = 0;
    for (const matroskalayout::BlockTime& block : matroskalayout::read(bytes).blocks)
        if (block.track == 2 && count++ >= from)
            bytes[block.at + 2] = static_cast<char>(bytes[block.at + 2] | (count - 1 == unfit ? 0x06 : bits));
    return count > 100;
}

} // namespace

// An 8 s film of 24 pictures a second and 5.1 AC-3 whose sound blocks have their Xiph lacing bit set (the pictures
// untouched): each block reads as twelve frames of bytes no decoder takes, so the ffmpeg program decodes all 192
// pictures and no sound. Where one block's bits say EBML lacing, its first lace size (from the frame's second byte)
// runs past the block: the demuxer gives up on the rest of the cluster there, and the ffmpeg program, reading the
// pictures alone, passes over the sound's blocks unread and still decodes all 192. An encoded convert and a copy
// keep every picture, leave the sound out and say which stream they left out. Before, the encoded convert failed
// "nothing decodable in the range for the audio" (every block Xiph), and with the one block past 6 s both jobs kept
// 177 pictures, 0-153 and 23 decoded against lost ones, and the copy said nothing. Where the damage starts at the
// 63rd sound block (1.98 s) and every block from there on says EBML lacing, the demuxer reading every stream stops
// at that block, and its first blocks tell nothing: before, both jobs kept 48 pictures, 0-47, with the sound before
// the damage, and succeeded (with a cluster every 5 s and B-frames, 50: 0-48 and 50). Where the blocks from there on
// say Xiph lacing (laces that fit) and one past 3 s EBML lacing, the first blocks of each cluster fit: before, both
// jobs kept 173 pictures, 0-76 and 96-191, with the sound.
TEST(DamagedMatroska, SoundNothingOfWhichDecodesLeavesThePictures) {
    const std::string source = ac3Matroska("damaged_mkv_ac3.mkv", "-cluster_time_limit 1000");
    ASSERT_FALSE(source.empty());
    // A sound frame's length: 1536 samples at 48 kHz.
    constexpr double kFrameSeconds = 1536.0 / 48000;
    const struct {
        const char* name;
        int from;
        char bits;
        int unfit;
        bool copy; // also copied (a copy of laces that all fit keeps them as the file holds them)
    } cases[] = {{"every_block_xiph", 0, 0x02, -1, false},
                 {"one_block_unfit", 0, 0x02, 200, true},
                 // From 1.98 s on, every block EBML laced: the track's first blocks are as written.
                 {"ebml_from_two_seconds", 62, 0x06, -1, true},
                 // From 1.98 s on, every block Xiph laced (laces that fit), one past 3 s EBML laced.
                 {"xiph_from_two_seconds_one_unfit", 62, 0x02, 100, true}};
    const std::string dir = MediaFixtures::freshDir("damaged-mkv-laced");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string broken =
            faulttest::damagedCopy(source, std::string("damaged_mkv_ac3_") + c.name + ".mkv", [&](std::string& bytes) {
                return lacedSoundBlocks(bytes, c.from, c.bits, c.unfit);
            });
        ASSERT_FALSE(broken.empty());
        ASSERT_EQ(PictureNumbers::read(broken), PictureNumbers::range(0, 191));
        // What decodes is the sound before the damage at most.
        ASSERT_LT(decodedSoundSeconds(broken), c.from * kFrameSeconds + 0.1);
        for (const bool copy : {false, true}) {
            if (copy && !c.copy)
                continue;
            const std::string out = dir + "/" + c.name + (copy ? "_copy.mkv" : "_encoded.mp4");
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, broken.c_str()), 0);
            ASSERT_GT(apiMediaConvertSetVcodec(job.h, copy ? "copy" : "H264"), 0);
            if (copy) {
                ASSERT_GT(apiMediaConvertSetAcodec(job.h, "copy"), 0);
            }
            ASSERT_GT(apiMediaConvertSetOutputPath(job.h, out.c_str()), 0);
            ASSERT_GT(faulttest::convertGuarded(job.h), 0) << out;
            const std::vector<int> got = PictureNumbers::read(out);
            EXPECT_EQ(got, PictureNumbers::range(0, 191)) << out << ": " << PictureNumbers::describe(got);
            EXPECT_EQ(ffprobe(out).count("audio"), 0) << out;
            EXPECT_NEAR(ffprobe(out).duration, 8.0, 0.05) << out;
            EXPECT_EQ(apiMediaConvertGetLeftOutSound(job.h), 1) << out;
        }
    }
}

// An 8 s film of 24 pictures a second with 5.1 AC-3 of which one sound block, amid a cluster past the first blocks
// of the track and of its cluster, says its frame is laced where it holds one (the lace sizes its frame's first
// bytes give run past it): the demuxer gives up on the rest of the cluster at that block and reads on from the next
// one, and the ffmpeg program, reading the pictures alone, passes over the sound's blocks unread and decodes all
// 192. The block is read as the frame it holds, so each job writes what it writes from the undamaged file, sound
// and all. Before, all succeeded: where the 3rd sound block of the cluster at 5 s (of a cluster a second) said EBML
// lacing, the encoded convert, the copy and Keep Original kept 170 pictures, 0-121 and then 48 decoded against the
// lost 122-143, and the encoded cut of 4.6-6.4 s 21 of 43 (111-121 112-121); where the 5th sound block of the last
// cluster (from 5 s) of a file with B-frames said fixed-size lacing, the copy kept 125 pictures (0-123 126) and the
// cut 14 (111-123 126).
TEST(DamagedMatroska, OneUnfitSoundBlockAmidAClusterLosesNothing) {
    const std::string clusters = ac3Matroska("damaged_mkv_ac3.mkv", "-cluster_time_limit 1000");
    const std::string reordered = ac3Matroska("damaged_mkv_ac3_bframes.mkv", "-bf 2");
    expectEachSameAsUndamaged({
        {"ebml_third_of_sixth_cluster",
         clusters,
         [](std::string& bytes) { return unfitSoundBlock(bytes, 5, 2, 0x06); },
         {{Kind::Encoded}, {Kind::Copied}, {Kind::KeepOriginal}, {Kind::Encoded, 4.6, 6.4}}},
        {"fixed_fifth_of_last_cluster",
         reordered,
         [](std::string& bytes) { return unfitSoundBlock(bytes, -1, 4, 0x04); },
         {{Kind::Copied}, {Kind::Encoded, 4.6, 6.4}}},
    });
}

// An 8 s film of 24 pictures a second in H.264 whose B-frames come in runs of three (pictures shown up to three
// pictures after ones decoded later, where the decoder's delay is two), in Matroska without sound, or with 5.1 AC-3
// whose every block has its Xiph lacing bit set (laces that fit, of which the reader makes a few long packets at the
// start and nothing after): no stream but the pictures tells where the file stands. A copy and an encoded convert
// keep every picture at its time. Before, each such picture was taken for the first of a cluster set back and moved
// on, with the pictures after it: the outputs lasted 8.31 s (with the sound, 8.17 s), pictures up to 0.31 s late.
TEST(DamagedMatroska, PicturesReorderedInLongRunsKeepTheirTimesWithoutSound) {
    const std::string pictures = PictureNumbers::videoSource("24", 8);
    const std::string codec = " -c:v libx264 -x264-params bframes=3:b-adapt=0:b-pyramid=normal";
    const std::string silent = MediaFixtures::make("mkv_bframes3_silent.mkv", pictures + codec);
    const std::string sounding = MediaFixtures::make(
        "mkv_bframes3_ac3.mkv", pictures + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8" + codec +
                                    " -c:a ac3 -ac 6 -b:a 640k");
    ASSERT_FALSE(silent.empty());
    ASSERT_FALSE(sounding.empty());
    const std::string xiph = faulttest::damagedCopy(
        sounding, "mkv_bframes3_ac3_xiph.mkv", [](std::string& bytes) { return lacedSoundBlocks(bytes, 0, 0x02, -1); });
    ASSERT_FALSE(xiph.empty());
    const std::string dir = MediaFixtures::freshDir("mkv-bframes3");
    for (const std::string& input : {silent, xiph}) {
        SCOPED_TRACE(input);
        ASSERT_EQ(PictureNumbers::read(input), PictureNumbers::range(0, 191));
        const std::vector<double> times = PictureNumbers::times(input);
        ASSERT_EQ(times.size(), 192u);
        for (const bool copy : {false, true}) {
            const std::string out =
                dir + "/" + std::filesystem::path(input).stem().string() + (copy ? "_copy.mkv" : "_encoded.mp4");
            ASSERT_GT(enginetest::convert(input, out,
                                          [copy](CONVERT_HANDLE h) {
                                              if (copy)
                                                  enginetest::copyBoth(h);
                                              else
                                                  EXPECT_GT(apiMediaConvertSetVcodec(h, "H264"), 0);
                                          }),
                      0)
                << out;
            const std::vector<int> got = PictureNumbers::read(out);
            EXPECT_EQ(got, PictureNumbers::range(0, 191)) << out << ": " << PictureNumbers::describe(got);
            // Each picture as far from the first as in the file.
            const std::vector<double> gotTimes = PictureNumbers::times(out);
            ASSERT_EQ(gotTimes.size(), times.size()) << out;
            for (size_t i = 0; i < times.size(); ++i)
                ASSERT_NEAR(gotTimes[i] - gotTimes[0], times[i] - times[0], 0.002) << out << ": picture " << i;
            EXPECT_NEAR(ffprobe(out).duration, 8.0, 0.05) << out;
        }
    }
}

// A WebM whose readable part ends inside a range: cut short inside the picture at 1 s, or with 4 KB zeroed in its
// middle (the reader stops there, as the ffmpeg program's does). An encoded cut of 0.73-2.21 s holds the pictures
// the file still holds from 0.73 s on, and its header and its sound last as long as they do. Before, the last
// picture was held to the range's end: 7 pictures and 0.29 s of sound under a header of 1.48 s.
TEST(DamagedMatroska, RangePastTheReadablePartEndsWithIt) {
    const std::string source = vp9Webm();
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("damaged-mkv-short");
    const std::string clean = dir + "/clean.mp4";
    const auto cut = [](CONVERT_HANDLE h) { apiMediaConvertSetCutTime(h, 730000, 2210000); };
    ASSERT_GT(enginetest::convert(source, clean, cut), 0);
    const std::vector<int> cleanPictures = PictureNumbers::read(clean);
    ASSERT_GT(cleanPictures.size(), 30u);
    const struct {
        const char* name;
        bool (*damage)(std::string&);
    } cases[] = {{"ends_inside_a_picture",
                  [](std::string& bytes) {
                      // Cut inside the 26th picture's block (1 s in).
                      int pictures = 0;
                      for (const matroskalayout::BlockTime& block : matroskalayout::read(bytes).blocks)
                          if (block.track == 1 && ++pictures == 26) {
                              bytes.resize(block.at + 100);
                              return true;
                          }
                      return false;
                  }},
                 {"zeroed_middle", [](std::string& bytes) {
                      bytes.replace(bytes.size() / 2, 4096, std::string(4096, '\0'));
                      return true;
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string broken =
            faulttest::damagedCopy(source, std::string("damaged_mkv_") + c.name + ".webm", c.damage);
        ASSERT_FALSE(broken.empty());
        // The pictures of the clean cut the ffmpeg program still decodes from the damaged file.
        const std::vector<int> readable = PictureNumbers::read(broken);
        std::vector<int> expected;
        for (int number : cleanPictures)
            if (std::find(readable.begin(), readable.end(), number) != readable.end())
                expected.push_back(number);
        ASSERT_FALSE(expected.empty());
        ASSERT_LT(expected.size(), cleanPictures.size());
        const std::string out = dir + "/" + c.name + ".mp4";
        ASSERT_GT(enginetest::convert(broken, out, cut), 0);
        const std::vector<int> got = PictureNumbers::read(out);
        EXPECT_EQ(got, expected) << PictureNumbers::describe(got);
        const double pictures = static_cast<double>(expected.size()) * 0.04;
        EXPECT_NEAR(ffprobe(out).duration, pictures, 0.06);
        EXPECT_NEAR(decodedSoundSeconds(out), pictures, 0.06);
    }
}

// A WebM with two 12 KB stretches of its bytes swapped (at 40% and 60% of the file): the reader loses the clusters
// the damage cut through and goes on after them, leaving gaps of seconds in pictures and sound. An encoded cut holds
// the pictures the file still holds in its range, once each, and no more time than its range; silence stands for
// the lost sound, so what follows a gap plays with its pictures and the sound lasts as long as they do. Before, the
// encoder closed each gap: 6.98 s of sound under 14.92 s of pictures, what followed the gap early by its length.
// A swap can also leave the head of a later cluster where an earlier one's was (an island): read in file order, the
// streams jump ahead from where the damage cut in, and after the island come back to a little after where they
// were. The island's blocks past a range's end are passed over there, and the range goes on with those that come
// back into it. Before, on a realtime-encoded file whose 40% swap did that (sound to 9.83 s, then 14.97-16.83 s,
// then 9.98-11.83 s), the cut of 7.93-12.45 s ended at the island: pictures 199-246 (48) for the 95 the ffmpeg
// program decodes in the range (199-246, 6 decoded against lost ones, 256-295, 1 more); on the island case here (to
// 9.74 s, 14.91-16.80 s, 9.91-11.81 s), the cut of 7.84-12.37 s held 196-244 (49) for 196-244 248-295 (97). Joins
// of a range pass over the island as its cut does: before, the range joined twice held 196-244 twice for 9.06 s.
TEST(DamagedMatroska, SwappedStretchesLeaveACutNoLongerThanItsRange) {
    // libvpx on one thread with a deadline that does not hurry: the same bytes on any machine, whatever its speed.
    const std::string source =
        numberedClip("damaged_mkv_vp8_good.webm", 30, "scale=320:180",
                     "-c:v libvpx -deadline good -cpu-used 5 -threads 1 -b:v 300k -c:a libvorbis -fflags +bitexact");
    ASSERT_FALSE(source.empty());
    const struct {
        const char* name;
        bool island; // the case's file must hold an island of later blocks that comes back inside the third range
        bool (*damage)(std::string&);
    } cases[] = {{"swapped", false, swappedStretches}, {"island", true, islandOfLaterBlocks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string broken =
            faulttest::damagedCopy(source, std::string("damaged_mkv_vp8_good_") + c.name + ".webm", c.damage);
        ASSERT_FALSE(broken.empty());
        // The first gap the damage left in the sound.
        const std::vector<double> packets = ffprobePacketTimes(broken, "a:0");
        size_t after = 1;
        while (after < packets.size() && packets[after] - packets[after - 1] < 1.0)
            ++after;
        ASSERT_LT(after, packets.size()) << "the damage left no gap in the sound";
        const double gapFrom = packets[after - 1] + 0.1, gapTo = packets[after];
        // Where the sound comes back for good after that gap: a shorter hole can follow closely, leaving an island
        // of sound between them.
        size_t back = after;
        for (size_t i = after + 1; i < packets.size(); ++i) {
            if (packets[i] - packets[i - 1] > 0.1)
                back = i;
            else if (packets[i] - packets[back] >= 0.7)
                break;
        }
        ASSERT_LT(packets[back] + 0.7, packets.back()) << "the sound never comes back for long after the gap";
        const double soundBack = packets[back];
        const std::string dir = MediaFixtures::freshDir(std::string("damaged-mkv-") + c.name);
        // The whole file, a range over both gaps, one that ends inside the first.
        const struct { double from, to; } ranges[] = {{0, 0}, {6.12, 21.04}, {gapFrom - 2.0, (gapFrom + gapTo) / 2}};
        if (c.island) {
            // Sound past the third range's end, read before sound that comes back into the range.
            const auto& range = ranges[2];
            const auto past = std::find_if(packets.begin(), packets.end(), [&](double t) { return t >= range.to; });
            ASSERT_TRUE(std::any_of(past, packets.end(), [&](double t) { return t >= range.from && t < range.to; }))
                << "no island: nothing comes back into " << range.from << "-" << range.to;
        }
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::to_string(range.from) + "-" + std::to_string(range.to));
            const std::string out = dir + "/cut" + std::to_string(static_cast<int>(range.from * 100)) + ".mp4";
            ASSERT_GT(enginetest::convert(broken, out,
                                          [&](CONVERT_HANDLE h) {
                                              if (range.to > 0)
                                                  apiMediaConvertSetCutTime(h, static_cast<int64_t>(range.from * 1e6),
                                                                            static_cast<int64_t>(range.to * 1e6));
                                          }),
                      0);
            // What the damaged file shows in the range, as the ffmpeg program decodes it. Pictures decoded against
            // lost ones (up to the next key picture) show no number, an older one, or one of an island decoded
            // before them, and an encoder keeps them no better: they are counted, and the whole pictures (each in a
            // run of at least three consecutive numbers) that go on from the last whole one are compared.
            const std::vector<int> readable = PictureNumbers::read(broken);
            const std::vector<double> times = PictureNumbers::times(broken);
            ASSERT_EQ(readable.size(), times.size());
            std::vector<int> inRange;
            for (size_t i = 0; i < readable.size(); ++i)
                if (times[i] >= range.from - 1e-6 && (range.to == 0 || times[i] < range.to - 1e-6))
                    inRange.push_back(readable[i]);
            const std::vector<int> got = PictureNumbers::read(out);
            const std::vector<int> expected = wholeRising(inRange);
            ASSERT_GT(expected.size(), 20u);
            EXPECT_EQ(wholeRising(got), expected)
                << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(inRange);
            EXPECT_EQ(got.size(), inRange.size());
            const double length = ffprobe(out).duration;
            if (range.to > 0) {
                EXPECT_LE(length, range.to - range.from + 0.05);
            }
            EXPECT_NEAR(decodedSoundSeconds(out), length, 0.1);
            // The range joined twice holds what its cut holds each time.
            if (&range == &ranges[2]) {
                const std::string joined = dir + "/joined.mp4";
                jointest::Join join;
                ASSERT_NE(join.add(broken, range.from, range.to), nullptr);
                ASSERT_NE(join.add(broken, range.from, range.to), nullptr);
                ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
                ASSERT_GT(faulttest::joinGuarded(join.h), 0);
                const std::vector<int> both = PictureNumbers::read(joined);
                ASSERT_EQ(both.size(), 2 * inRange.size()) << PictureNumbers::describe(both);
                const auto half = both.begin() + static_cast<std::ptrdiff_t>(inRange.size());
                EXPECT_EQ(wholeRising({both.begin(), half}), expected) << PictureNumbers::describe(both);
                EXPECT_EQ(wholeRising({half, both.end()}), expected) << PictureNumbers::describe(both);
                EXPECT_NEAR(decodedSoundSeconds(joined), ffprobe(joined).duration, 0.1);
            }
            if (range.to == 0) {
                // The sound after the gap plays where the source has it: the gap is silent, what follows is not.
                EXPECT_LT(ffmpegMeanVolume(out, gapFrom + 0.1, gapTo - gapFrom - 0.3), -60.0);
                EXPECT_GT(ffmpegMeanVolume(out, soundBack + 0.1, 0.5), -30.0);
            }
        }
    }
}

// Cues whose times are all 0, or whose cluster positions point at no cluster: a seek believing them lands on one
// cluster whatever its target, where the ffmpeg program still reads every picture. The cues are checked against
// the clusters they name, and where they fail the file is read through for the key frames' clusters, so each job
// writes what it writes from the undamaged file. Before, the copy cut of 2.1-3.9 s held pictures 0-97 (times zeroed)
// or 6-97 (positions changed) for 52-97.
TEST(DamagedMatroska, DamagedCuesStillSendSeeksToTheirClusters) {
    const std::string source = keyPicturesMatroska();
    const struct {
        const char* label;
        int (*damage)(std::string&);
    } cases[] = {{"cue_times_zero", cueTimesZero}, {"cue_positions", cuePositionsChanged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string broken = damaged(source, std::string(c.label) + "_read.mkv", c.damage);
        ASSERT_FALSE(broken.empty());
        ASSERT_EQ(PictureNumbers::read(broken), PictureNumbers::range(0, 149));
        expectSameAsUndamaged(source, c.damage, c.label, {{Kind::Copied, 2.1, 3.9}, {Kind::Encoded, 2.1, 3.9}});
    }
}

// Two clusters' bytes swapped (the 5th and the 9th): each keeps its time, and the ffmpeg program decodes all 150
// pictures. The clusters are given in the order of their times, and a seek into such a file reads from its start,
// passing over what lies before the key frame the seek would land on, so each job keeps what the undamaged file
// gives. Before, the join held 0-27 57-62 35-56 28-34 64-149 (13.16 s), the encoded cut of 2.1-3.9 s 57-63 35-56
// 28-34 64-68 and the copied cut 52-56 28-34 64-97.
TEST(DamagedMatroska, SwappedClustersAreReadInTheOrderOfTheirTimes) {
    const std::string source = keyPicturesMatroska();
    const std::string broken = damaged(source, "swapped_clusters_read.mkv", twoClustersSwapped);
    ASSERT_FALSE(broken.empty());
    ASSERT_EQ(PictureNumbers::read(broken).size(), 150u);
    ASSERT_NE(PictureNumbers::read(broken), PictureNumbers::range(0, 149));
    expectSameAsUndamaged(source, twoClustersSwapped, "swapped_clusters",
                          {{Kind::CopyJoin}, {Kind::Encoded}, {Kind::Encoded, 2.1, 3.9}, {Kind::Copied, 2.1, 3.9}});
}

namespace {

// 6 s of HEVC with B-frames (a key picture a second) + AAC in Matroska, a cluster about every 0.2 s: hardly longer than
// the pictures the stream reorders.
std::string shortClustersMatroska() {
    return numberedClip("damaged_mkv_hevc_clusters200.mkv", 6, "",
                        "-c:v libx265 -preset ultrafast -x265-params log-level=none:keyint=25 -c:a aac "
                        "-cluster_time_limit 200");
}

// 6 s of HEVC with B-frames, 30 pictures a second and a key picture a second, + AAC at 44.1 kHz in Matroska, the
// clusters where the ffmpeg program starts them by default: at each key picture, a second apart.
std::string keyClustersMatroska() {
    return numberedClip("damaged_mkv_hevc30_key_clusters.mkv", 6, "",
                        "-c:v libx265 -preset ultrafast -x265-params log-level=none:keyint=30 -c:a aac", "30", 44100);
}

// As shortClustersMatroska() and keyClustersMatroska(), the pictures in H.264 with B-frames in runs of three.
std::string h264ShortClustersMatroska() {
    return numberedClip("damaged_mkv_h264_bf3_clusters200.mkv", 6, "",
                        "-c:v libx264 -preset veryfast -bf 3 -g 25 -c:a aac -cluster_time_limit 200");
}
std::string h264KeyClustersMatroska() {
    return numberedClip("damaged_mkv_h264_bf3_30_key_clusters.mkv", 6, "",
                        "-c:v libx264 -preset veryfast -bf 3 -g 30 -c:a aac", "30", 44100);
}

// The Timecode of every cluster of the second half set to all ones (its size kept); the number of clusters changed.
int secondHalfClusterTimesAllOnes(std::string& bytes) {
    const std::vector<matroskalayout::ClusterTime> clusters = matroskalayout::read(bytes).clusters;
    for (size_t i = clusters.size() / 2; i < clusters.size(); ++i)
        bytes.replace(clusters[i].at, clusters[i].size, std::string(clusters[i].size, '\xff'));
    return static_cast<int>(clusters.size() - clusters.size() / 2);
}

} // namespace

// Clusters of reordered pictures whose times are all 0, or those of the second half all ones: a cluster's first
// pictures lie within the pictures the stream reorders, and the step back shows in its sound alone. The file's bytes
// show which clusters were set back, and each is moved on to where its sound stands, so the copies keep what the
// undamaged file gives, as the encoded conversion did. Before, with clusters of 0.2 s all at 0 the whole copy kept 29
// of the 150 pictures (0-4 6-8 12 16 20 24 25 29 50 54 75 79 100 104 125 129 133, the rest unreadable) with 1.32 s
// of sound in 1.06 s, and the copy of 2-4 s failed (nothing decodable in the range for the sound); with the second
// half at all ones the whole copy lasted 3.54 s, and the copy of 2-4 s lost pictures and held 1.66 s of sound. With
// the clusters a second apart (30 pictures a second) all at 0, the whole copy held 74 of the 180 pictures (0-28, then
// every fourth, one unreadable) and the copy of 2-4 s pictures 150-178 every fourth and 179, 0.16 s of sound in
// 1.01 s, where 30-120 and 124 belong; with the second half at all ones the whole copy held 137 (0-118, then every
// fourth, one unreadable) and the copy of 2-4 s 30-118. The encoded conversions kept every picture. The same holds
// for H.264 with B-frames in runs of three, whose pictures a cluster's step back puts out of their picture order
// counts' order until it is moved on (see PictureOrderTimes).
TEST(DamagedMatroska, ShortClustersSetBackGoOnWhereTheSoundStands) {
    const std::string shortClusters = shortClustersMatroska(), keyClusters = keyClustersMatroska();
    const std::string h264Short = h264ShortClustersMatroska(), h264Key = h264KeyClustersMatroska();
    const struct {
        const char* label;
        const std::string& source;
        int (*damage)(std::string&);
        std::vector<Job> jobs;
    } cases[] = {
        {"short_clusters_zero",
         shortClusters,
         everyClusterTimeZero,
         {{Kind::Copied}, {Kind::Copied, 2.0, 4.0}, {Kind::Encoded}}},
        {"short_clusters_ones",
         shortClusters,
         secondHalfClusterTimesAllOnes,
         {{Kind::Copied}, {Kind::Copied, 2.0, 4.0}, {Kind::SizeLimited}}},
        {"key_clusters_zero", keyClusters, everyClusterTimeZero, {{Kind::Copied}, {Kind::Copied, 2.0, 4.0}}},
        {"key_clusters_ones", keyClusters, secondHalfClusterTimesAllOnes, {{Kind::Copied}, {Kind::Copied, 2.0, 4.0}}},
        {"h264_short_clusters_ones", h264Short, secondHalfClusterTimesAllOnes, {{Kind::Copied}}},
        {"h264_key_clusters_ones", h264Key, secondHalfClusterTimesAllOnes, {{Kind::Copied, 2.0, 4.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expectSameAsUndamaged(c.source, c.damage, c.label, c.jobs);
    }
}

// Undamaged H.264 with B-frames in pyramids (the ffmpeg program's default: three B-pictures between P-pictures, the
// first decoded shown three pictures before the P-picture sent ahead of it, while the decoder holds two back), with no
// other stream: the pictures are not taken for clusters set back, so the encoded cut holds the pictures its range
// does and the copy lasts as long as the file. Before, each such picture was moved on after the P-picture and back: at
// 25 pictures a second the encoded cut of 2.01-4.99 s held 47-120 for 51-124, and the copy lasted 8.32 s for 8; at 25
// then 34 the cut of 5.01-9.90 s held 122-286 for 126-291, and the copy lasted 10.17 s for 10.01.
TEST(DamagedMatroska, UndamagedPyramidsOfBPicturesAreNotTakenForClustersSetBack) {
    const struct {
        const char* name;
        std::string source;
        double from, to; // the encoded cut's range
    } cases[] = {
        {"constant_rate",
         MediaFixtures::make("undamaged_mkv_pyramids.mkv", PictureNumbers::videoSource("25", 8) + " -c:v libx264"),
         2.01, 4.99},
        {"variable_rate",
         MediaFixtures::make(
             "undamaged_mkv_pyramids_vfr.mkv",
             NumberedClips::videoThen("settb=1/1000,setpts='if(lt(N\\,125)\\,N*0.04\\,5+(N-125)/34)/TB'", "25", 11.8) +
                 " -fps_mode passthrough -enc_time_base -1 -c:v libx264 -t 10"),
         5.01, 9.90},
    };
    const std::string dir = MediaFixtures::freshDir("undamaged-mkv-pyramids");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.source.empty());
        const std::vector<int> all = PictureNumbers::read(c.source);
        const std::vector<double> times = PictureNumbers::times(c.source);
        ASSERT_EQ(all.size(), times.size());
        ASSERT_GT(all.size(), 150u);
        std::vector<int> inRange;
        for (size_t i = 0; i < all.size(); ++i)
            if (times[i] >= c.from - 1e-6 && times[i] < c.to - 1e-6)
                inRange.push_back(all[i]);
        const std::string cut =
            run({Kind::Encoded, c.from, c.to}, c.source, c.source, dir, std::string(c.name) + "_cut");
        ASSERT_FALSE(cut.empty());
        const std::vector<int> got = PictureNumbers::read(cut);
        EXPECT_EQ(got, inRange) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(inRange);
        const std::string copy = run({Kind::KeepOriginal}, c.source, c.source, dir, std::string(c.name) + "_copy");
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(PictureNumbers::read(copy), all);
        EXPECT_NEAR(ffprobe(copy).duration, ffprobe(c.source).duration, 0.01);
    }
}
