// WavPack sources whose block headers damage changed: later blocks that state an index of 0, a block that states
// 2^31 - 1 samples. The ffmpeg program decodes all 8 s of the first; every job keeps the sound the undamaged file
// gives, in its own length. Outputs are read with the ffmpeg and ffprobe programs.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/SoundSamples.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kBlocks = 16;

// The first byte of each WavPack block of `bytes` (each after its "wvpk" and the size of what follows the size).
std::vector<size_t> wavPackBlocks(const std::string& bytes) {
    std::vector<size_t> blocks;
    for (size_t at = bytes.find("wvpk"); at != std::string::npos && at + 32 <= bytes.size();) {
        blocks.push_back(at);
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = (size << 8) | static_cast<unsigned char>(bytes[at + 4 + i]);
        at = bytes.find("wvpk", at + 8 + size);
    }
    return blocks;
}

void putLittleEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Blocks 8-15 state that their first sample is the file's first (the index at bytes 16-19 of the header).
bool laterBlocksAtZero(std::string& bytes) {
    const std::vector<size_t> blocks = wavPackBlocks(bytes);
    if (blocks.size() != kBlocks)
        return false;
    for (size_t i = kBlocks / 2; i < blocks.size(); ++i)
        putLittleEndian(bytes, blocks[i] + 16, 0);
    return true;
}

// Block 5 states 2^31 - 1 samples (bytes 20-23 of the header).
bool blockOfEndlessSamples(std::string& bytes) {
    const std::vector<size_t> blocks = wavPackBlocks(bytes);
    if (blocks.size() != kBlocks)
        return false;
    putLittleEndian(bytes, blocks[5] + 20, 0x7fffffff);
    return true;
}

struct Job {
    const char* name;
    const char* extension;
    const char* codec;       // the sound's: "copy" or one to encode into
    double from = 0, to = 0; // seconds; 0, 0: the whole file
    bool limited = false;    // limited to half the source's bytes
};

// `job` on `source` into `output`; whether Start succeeded.
bool runJob(const Job& job, const std::string& source, const std::string& output) {
    enginetest::Job convert;
    EXPECT_GT(apiMediaConvertSetInputMedia(convert.h, source.c_str()), 0) << source;
    const int64_t fromUs = static_cast<int64_t>(job.from * 1e6), toUs = static_cast<int64_t>(job.to * 1e6);
    const int64_t limit = static_cast<int64_t>(std::filesystem::file_size(source) / 2);
    EXPECT_TRUE(toUs == 0 || apiMediaConvertSetCutTime(convert.h, fromUs, toUs) > 0);
    EXPECT_GT(apiMediaConvertSetAcodec(convert.h, job.codec), 0);
    EXPECT_TRUE(!job.limited || apiMediaConvertSetLimitFileSize(convert.h, limit) > 0);
    EXPECT_GT(apiMediaConvertSetOutputPath(convert.h, output.c_str()), 0);
    return faulttest::convertGuarded(convert.h) > 0;
}

} // namespace

// Before: with blocks 8-15 at index 0 the whole copies, the whole encode and the size-limited copy each held one
// block (0.5 s of 8 s: a seek to the start landed on the last block stating 0) and the copy of 5-7 s failed; with one
// block of 2^31 - 1 samples the whole copies into .mkv and .wv stated 48,703 s, that block's sound lost.
TEST(DamagedWavPack, BlocksAreTimedWhereTheOnesBeforeThemEnd) {
    const std::string source = MediaFixtures::make(
        "damaged_wavpack_s16.wv", soundtest::risingTone(44100, 8) + " -ac 2 -sample_fmt s16p -c:a wavpack");
    ASSERT_FALSE(source.empty());
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(wavPackBlocks(bytes).size(), static_cast<size_t>(kBlocks));
    const std::vector<int32_t> sourceSamples = soundtest::samplesOf(source);
    ASSERT_EQ(sourceSamples.size(), 8u * 44100 * 2);
    const struct {
        const char* label;
        bool (*damage)(std::string&);
    } damages[] = {{"index_zero", laterBlocksAtZero}, {"endless_block", blockOfEndlessSamples}};
    const Job jobs[] = {{"copy", "wv", "copy"},
                        {"copy_mkv", "mkv", "copy"},
                        {"encoded", "flac", "FLAC"},
                        {"limited", "wv", "copy", 0, 0, true},
                        {"cut", "mkv", "copy", 5.0, 7.0}};
    const std::string dir = MediaFixtures::freshDir("damaged-wavpack");
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.label);
        const std::string broken =
            faulttest::damagedCopy(source, std::string("damaged_wavpack_") + damage.label + ".wv", damage.damage);
        ASSERT_FALSE(broken.empty());
        for (const Job& job : jobs) {
            SCOPED_TRACE(job.name);
            const std::string stem = dir + "/" + damage.label + "_" + job.name;
            const std::string clean = stem + "_clean." + job.extension, out = stem + "." + job.extension;
            ASSERT_TRUE(runJob(job, source, clean));
            ASSERT_TRUE(runJob(job, broken, out)) << "the job on the damaged file failed";
            const std::vector<int32_t> expected = soundtest::samplesOf(clean);
            if (!job.limited && job.to == 0) {
                EXPECT_EQ(expected, sourceSamples);
            }
            const std::vector<int32_t> got = soundtest::samplesOf(out);
            EXPECT_EQ(got.size(), expected.size());
            EXPECT_TRUE(got == expected) << "the sound differs from the undamaged file's";
            EXPECT_NEAR(ffprobe(out).duration, ffprobe(clean).duration, 0.01);
        }
    }
}
