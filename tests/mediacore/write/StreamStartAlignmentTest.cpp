/*
 * Checks how StreamStartAlignment decides, from the first packets of each stream, how many leading
 * sound packets to drop so that every stream starts where the video does. Each case lists streams
 * built by the two helpers and compares decidable, soundLeadUs and leftOut, which gives one count
 * per stream in the order given. The second test passes how long the video waits behind the sound.
 */
#include "write/StreamStartAlignment.h"

#include <gtest/gtest.h>

using mediacore::StreamStartAlignment;

namespace {
using Stream = StreamStartAlignment::Stream;

// Sound packets of 24 ms from `fromUs`, `count` of them.
Stream sound(int64_t fromUs, int count) {
    Stream s;
    // Each packet is a start and a duration in microseconds, laid back to back.
    for (int i = 0; i < count; ++i)
        s.packets.push_back({fromUs + i * 24000, 24000});
    return s;
}

Stream video(int64_t fromUs) {
    Stream s;
    s.video = true;
    s.packets.push_back({fromUs, 40000});
    return s;
}
} // namespace

TEST(StreamStartAlignment, EveryStreamStartsWhereTheVideoDoesWithinHalfASoundPacket) {
    struct Case {
        const char* what;
        std::vector<Stream> streams;
        bool decidable;
        std::vector<size_t> leftOut;
    };
    // With video at 80000 and packets at 0, 24000, 48000 and 72000, the first three end more than
    // 12000 (half a packet) before the video, and 72000 lies within 8000 of it, so 3 are left out.
    const Case cases[] = {
        {"sound from a little before the video", {video(0), sound(-10000, 4)}, true, {0, 0}},
        {"sound from more than half a packet before", {video(0), sound(-20000, 4)}, true, {0, 1}},
        {"sound from three packets before (the video's delay)", {video(80000), sound(0, 6)}, true, {0, 3}},
        {"sound after the video: nothing to leave out", {sound(30000, 2), video(0)}, true, {0, 0}},
        {"sound not yet past the video's start", {video(80000), sound(0, 2)}, false, {0, 2}},
        {"no sound yet", {video(0), Stream{}}, false, {0, 0}},
        {"sound only", {sound(-20000, 1)}, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StreamStartAlignment::decidable(c.streams), c.decidable);
        EXPECT_EQ(StreamStartAlignment::leftOut(c.streams), c.leftOut);
    }
}

TEST(StreamStartAlignment, TheVideoWaitingBehindTheSoundKeepsTheSoundBeforeIt) {
    struct Case {
        const char* what;
        std::vector<Stream> streams;
        int64_t lead;
        int64_t videoWaitsUs;
        std::vector<size_t> leftOut;
    };
    // Waiting 40000 moves the video's start to 40000; 0 and 24000 lie more than 12000 before it,
    // so 2 are left out.
    const Case cases[] = {
        {"sound two frames before, the video waiting both", {video(80000), sound(0, 6)}, 80000, 80000, {0, 0}},
        {"sound two frames before, the video waiting one", {video(80000), sound(0, 6)}, 80000, 40000, {0, 2}},
        {"sound a little before, less than a frame", {video(0), sound(-10000, 4)}, 10000, 0, {0, 0}},
        {"sound after the video", {sound(30000, 2), video(0)}, 0, 0, {0, 0}},
        {"no video", {sound(0, 2)}, 0, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StreamStartAlignment::soundLeadUs(c.streams), c.lead);
        EXPECT_EQ(StreamStartAlignment::leftOut(c.streams, c.videoWaitsUs), c.leftOut);
    }
}
