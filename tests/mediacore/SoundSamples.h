#pragma once

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Sound read back sample by sample with the ffmpeg program, for the tests of sound copied in its own codec.
namespace soundtest {

// The decoded samples of the first sound stream, as 32-bit integers, channels interleaved.
inline std::vector<int32_t> samplesOf(const std::string& path) {
    const std::string raw = captureOutput("ffmpeg -v error -nostdin -i " + MediaFixtures::quote(path) +
                                          " -map 0:a:0 -f s32le -acodec pcm_s32le - 2>/dev/null");
    std::vector<int32_t> samples(raw.size() / 4);
    if (!samples.empty())
        std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    return samples;
}

// The first sample at or after `seconds`.
inline int64_t sampleAt(double seconds, int rate) {
    return static_cast<int64_t>(std::ceil(seconds * rate - 1e-6));
}

// A tone whose pitch rises all along: no stretch of it repeats another, so the samples tell where they lie.
inline std::string risingTone(int rate, double seconds) {
    return "-f lavfi -i \"aevalsrc='0.8*sin(2*PI*(200+300*t)*t)':s=" + std::to_string(rate) +
           ":d=" + std::to_string(seconds) + "\"";
}

} // namespace soundtest
