/*
 * Decodes a file's sound in process to mono 32-bit samples at a given rate with no filter, and
 * keeps them as int32 values. When checkAgainstPrograms() asks, it first compares the bytes with
 * the ffmpeg program's s32le output. find slides a stretch of another ToneSamples over these
 * samples, one offset at a time. With exact set it returns the first offset where every sample
 * matches. Otherwise it returns the offset with the highest normalised correlation, accepted only
 * at 0.9 or above.
 */
#include "ToneSamples.h"

#include "support/Ffprobe.h"
#include "support/LibraryDecode.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

ToneSamples::ToneSamples(const std::string& path, int rate) {
    LibraryDecode::Sound sound;
    sound.chain = "anull"; // what the program filters through when it is given no chain
    sound.rate = rate;
    sound.sampleFormat = "s32";
    std::string raw;
    LibraryDecode::decode(path, nullptr, nullptr, &sound, &raw);
    if (LibraryProbe::checkAgainstPrograms()) {
        const std::string program =
            captureOutput("ffmpeg -v error -nostdin -i " + MediaFixtures::quote(path) + " -map 0:a:0 -ac 1 -ar " +
                          std::to_string(rate) + " -f s32le -acodec pcm_s32le - 2>/dev/null");
        EXPECT_TRUE(raw == program) << "the library's samples of " << path << " differ from the ffmpeg program's ("
                                    << raw.size() << " and " << program.size() << " bytes)";
    }
    // Four bytes per sample; any trailing bytes short of a whole sample are dropped. The copy
    // keeps the host's byte order.
    _samples.resize(raw.size() / 4);
    if (!_samples.empty())
        std::memcpy(_samples.data(), raw.data(), _samples.size() * 4);
}

int64_t ToneSamples::find(const ToneSamples& part, int64_t at, int64_t length, int64_t from, int64_t to,
                          bool exact) const {
    // The stretch must lie wholly within `part`, or nothing is searched.
    if (at < 0 || length <= 0 || at + length > part.count())
        return -1;
    const auto first = part._samples.begin() + at;
    int64_t best = -1;
    double bestScore = 0;
    // A negative `from` starts at 0, and the search stops where a stretch would run past the end.
    // So a `to` beyond the samples is harmless.
    for (int64_t offset = std::max<int64_t>(0, from); offset <= to && offset + length <= count(); ++offset) {
        const auto here = _samples.begin() + offset;
        if (exact) {
            if (std::equal(first, first + length, here))
                return offset;
            continue;
        }
        // Normalised correlation: 1 where the stretch is the same sound.
        double cross = 0, a = 0, b = 0;
        for (int64_t i = 0; i < length; ++i) {
            const double x = double(first[i]), y = double(here[i]);
            cross += x * y;
            a += x * x;
            b += y * y;
        }
        // A silent stretch on either side scores 0 instead of dividing by zero.
        const double score = a > 0 && b > 0 ? cross / std::sqrt(a * b) : 0;
        // Only a score above 0 can be kept, so a stretch that only correlates negatively leaves
        // best at -1.
        if (score > bestScore) {
            bestScore = score;
            best = offset;
        }
    }
    // An exact search reaches here only when no offset matched.
    return exact || bestScore < 0.9 ? -1 : best;
}
