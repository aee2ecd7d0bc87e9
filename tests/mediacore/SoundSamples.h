#pragma once

#include "support/Ffprobe.h"
#include "support/LibraryDecode.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"

#include <algorithm>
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

// How much later than in the source a file plays its sound against its pictures (s; negative: earlier), read with
// the tests' own reader: where the file's first samples lie among the source's (a tone whose pitch rises, so the
// samples tell where they lie), less where the file plays them, on the source's clock (`sourceTimeOfZero`: the
// source's time of what the file shows at 0, its first picture's). NaN where either holds no sound or the file's
// samples are not found within a second of where they belong.
inline double soundLag(const std::string& source, const std::string& file, double sourceTimeOfZero, int rate) {
    const auto samples = [rate](const std::string& path) {
        LibraryDecode::Sound sound;
        sound.chain = "anull";
        sound.rate = rate;
        sound.sampleFormat = "s32";
        std::string bytes;
        std::vector<int32_t> values;
        if (!LibraryDecode::decode(path, nullptr, nullptr, &sound, &bytes))
            return values;
        values.resize(bytes.size() / 4);
        if (!values.empty())
            std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    };
    const std::vector<int32_t> from = samples(source), heard = samples(file);
    const std::vector<double> sourceTimes = LibraryProbe::frameTimes(source, "a:0");
    const std::vector<double> fileTimes = LibraryProbe::frameTimes(file, "a:0");
    constexpr size_t kCompared = 1024;
    if (heard.size() < kCompared || from.size() < kCompared || sourceTimes.empty() || fileTimes.empty())
        return std::nan("");
    // Where the file plays its first sample, on the source's clock, in the source's samples.
    const double playedAt = fileTimes.front() + sourceTimeOfZero;
    const int64_t expected = std::llround((playedAt - sourceTimes.front()) * rate);
    int64_t best = -1;
    double bestError = 0;
    for (int64_t at = std::max<int64_t>(0, expected - rate); at <= expected + rate; ++at) {
        if (at + static_cast<int64_t>(kCompared) > static_cast<int64_t>(from.size()))
            break;
        double error = 0;
        for (size_t i = 0; i < kCompared && (best < 0 || error < bestError); ++i) {
            const double d = (static_cast<double>(heard[i]) - from[at + i]) / 2147483648.0;
            error += d * d;
        }
        if (best < 0 || error < bestError) {
            best = at;
            bestError = error;
        }
    }
    if (best < 0)
        return std::nan("");
    return playedAt - (sourceTimes.front() + static_cast<double>(best) / rate);
}

} // namespace soundtest
