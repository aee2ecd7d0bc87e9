#pragma once

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

// A file whose sound starts before its pictures and ends before them, as camcorders, screen recorders and broadcast
// captures write them, and what a cut of it holds of its sound.
namespace SoundLeadClip {

// Sound 0-3 s (a 440 Hz tone, AAC 48 kHz), numbered pictures 0.6-4.6 s (H.264, 25 a second), in MP4.
inline std::string make() {
    return MediaFixtures::make("sound_lead_0.6_sound_3s.mp4",
                               "-itsoffset 0.6 " + PictureNumbers::videoSource("25", 4) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -fps_mode passthrough"
                                   " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

constexpr double kSoundEnd = 3.0;
constexpr double kFirstPicture = 0.6;
constexpr double kPacket = 1024.0 / 48000; // one AAC packet (s)

// How long the tone sounds in the decoded sound of `path` (s): 10 ms blocks whose peak stands well above silence,
// so silence a tool writes where the source has no sound is not counted. 0 for a file without sound.
inline double audibleSeconds(const std::string& path) {
    const std::string raw = captureOutput("ffmpeg -v error -nostdin -i " + MediaFixtures::quote(path) +
                                          " -map 0:a:0 -ac 1 -ar 48000 -f s16le - 2>/dev/null");
    constexpr size_t kBlock = 480;
    int blocks = 0;
    for (size_t at = 0; at + 2 * kBlock <= raw.size(); at += 2 * kBlock) {
        int peak = 0;
        for (size_t i = at; i < at + 2 * kBlock; i += 2) {
            const int16_t sample = static_cast<int16_t>(static_cast<unsigned char>(raw[i]) |
                                                        (static_cast<unsigned char>(raw[i + 1]) << 8));
            peak = std::max(peak, std::abs(int(sample)));
        }
        if (peak > 1000)
            ++blocks;
    }
    return blocks * 0.01;
}

// How much of the source's sound a range [start, stop) of it holds (s).
inline double soundIn(double start, double stop) {
    return std::max(0.0, std::min(stop, kSoundEnd) - std::max(start, 0.0));
}

} // namespace SoundLeadClip
