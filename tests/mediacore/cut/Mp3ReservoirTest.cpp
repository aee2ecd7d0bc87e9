/*
 * Checks that Mp3Reservoir, after being passed the earlier frames, rewrites a frame that reaches
 * back into earlier frames' data so that it holds that data itself. A helper splits an
 * ffmpeg-written MP3 into frames and another reads each frame's reach-back count. The test passes
 * every frame before the chosen one to the reservoir, then decodes the frames from there on with
 * ffmpeg, once as they were and once with the made frame in front.
 */
#include "cut/Mp3Reservoir.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

using mediacore::Mp3Reservoir;

namespace {
// The frames of an MP3 file written by the ffmpeg program (no tags), split by their headers' sizes.
std::vector<std::vector<uint8_t>> framesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<uint8_t>> frames;
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    for (size_t at = 0; at + 4 <= bytes.size();) {
        // Stops at the first bytes that do not look like a frame header, such as trailing data.
        if (bytes[at] != 0xFF || (bytes[at + 1] & 0xFE) != 0xFA)
            break;
        // The top four bits of header byte 2 index the rate table and bit 1 adds one byte; at 64
        // kb/s a frame is 144000*64/44100 = 208 bytes, or 209.
        const size_t size = 144000 * size_t(kbps[bytes[at + 2] >> 4]) / 44100 + ((bytes[at + 2] >> 1) & 1);
        if (size < 4 || at + size > bytes.size())
            break;
        frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
        at += size;
    }
    return frames;
}

size_t dataBegin(const std::vector<uint8_t>& frame) {
    // Nine bits, all of byte 4 and the top bit of byte 5; zero means the frame reaches back for
    // nothing.
    return (size_t(frame[4]) << 1) | (frame[5] >> 7);
}
} // namespace

TEST(Mp3Reservoir, TheFirstCopiedFrameHoldsTheDataItReachesBackFor) {
    const std::string mp3 = MediaFixtures::make("tone_reservoir.mp3", "-f lavfi -i sine=frequency=440:sample_rate=44100"
                                                                      ":duration=1 -c:a libmp3lame -b:a 64k -ac 1 "
                                                                      "-write_xing 0 -id3v2_version 0");
    ASSERT_FALSE(mp3.empty());
    const std::vector<std::vector<uint8_t>> frames = framesOf(mp3);
    ASSERT_GT(frames.size(), 20u);
    // Searching from frame 10 leaves earlier frames to pass to the reservoir.
    size_t start = 10;
    while (start < frames.size() && dataBegin(frames[start]) == 0)
        ++start;
    ASSERT_LT(start, frames.size()) << "no frame reaches back";

    Mp3Reservoir reservoir;
    // With no frames passed, the reservoir has nothing to fill the gap with, so it gives back
    // nothing.
    EXPECT_TRUE(reservoir.selfContained(frames[start].data(), frames[start].size()).empty())
        << "nothing passed over: the data it needs is not there";
    for (size_t i = 0; i < start; ++i)
        reservoir.pass(frames[i].data(), frames[i].size());
    const std::vector<uint8_t> made = reservoir.selfContained(frames[start].data(), frames[start].size());
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(dataBegin(made), 0u);
    EXPECT_GT(made.size(), frames[start].size());
    // What the next frames reach back for stays at the end.
    const size_t tail = frames[start].size() - 4 - 17;
    EXPECT_TRUE(std::equal(made.end() - long(tail), made.end(), frames[start].end() - long(tail)));

    // Decoded from the made frame on, the tone sounds from its first frame; from the frame as it was, it does not.
    auto firstLoud = [](const std::vector<std::vector<uint8_t>>& list) {
        const std::string path = MediaFixtures::freshDir("mp3-reservoir") + "/part.mp3";
        {
            std::ofstream out(path, std::ios::binary);
            for (const auto& frame : list)
                out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
        }
        const std::string raw = captureOutput("ffmpeg -v error -nostdin -i " + MediaFixtures::quote(path) +
                                              " -f s16le -ac 1 -ar 44100 - 2>/dev/null");
        // Reads little-endian 16-bit samples and returns the time of the first one louder than
        // 1000, or -1 if none is.
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            if (std::abs(int(int16_t(uint16_t(uint8_t(raw[i])) | uint16_t(uint8_t(raw[i + 1]) << 8)))) > 1000)
                return double(i / 2) / 44100;
        return -1.0;
    };
    std::vector<std::vector<uint8_t>> plain(frames.begin() + long(start), frames.end());
    std::vector<std::vector<uint8_t>> mended = plain;
    mended.front() = made;
    // One frame's length in seconds, at 1152 samples a frame.
    const double packet = 1152.0 / 44100;
    EXPECT_GT(firstLoud(plain), packet);
    EXPECT_GE(firstLoud(mended), 0);
    EXPECT_LT(firstLoud(mended), packet);
}
