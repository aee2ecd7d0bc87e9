/*
 * Turns a file's sound into the spans where the tone is audible. It first takes the longest of the
 * first packets' durations; zero means no sound, and nothing is decoded. Otherwise it decodes in
 * process to mono 16-bit samples at kRate through the chain decodeOptions gives the ffmpeg
 * program, and compares the two outputs when checkAgainstPrograms() asks. The samples are scanned
 * in 20-sample steps, and neighbouring audible steps are merged. lengthIn and firstIn clip the
 * merged spans to a range.
 */
#include "Sounds.h"

#include "support/Ffprobe.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

constexpr int kRate = 8000; // enough for a 440 Hz tone, and a small read
// 8000 * 2500 / 1000000 = 20 samples per step.
constexpr int kStepSamples = kRate * Sounds::kStepUs / 1000000;
constexpr int kAudible = 1000; // the tone peaks near 4096 (an eighth of full scale)

} // namespace

Sounds::Sounds(const std::string& path) : _packetUs(packetLength(path)) {
    // No sound packets, or a length that rounds to 0, leaves _spans empty, so length() is 0 and
    // first() is -1.
    if (_packetUs <= 0)
        return;
    std::string decoded;
    const LibraryDecode::Sound sound = libraryOutput();
    LibraryDecode::decode(path, nullptr, nullptr, &sound, &decoded);
    if (LibraryProbe::checkAgainstPrograms()) {
        const std::string program = captureOutput("ffmpeg -v error -nostdin -i " + MediaFixtures::quote(path) + " " +
                                                  decodeOptions() + " - 2>/dev/null");
        // The bytes must match exactly, so the library's chain and rate must stay in step with
        // decodeOptions().
        EXPECT_TRUE(decoded == program) << "the library's sound of " << path << " differs from the ffmpeg program's ("
                                        << decoded.size() << " and " << program.size() << " bytes)";
    }
    takeSamples(decoded);
}

Sounds::Sounds(qint64 packetUs, const std::string& decoded) : _packetUs(packetUs) {
    if (_packetUs > 0)
        takeSamples(decoded);
}

qint64 Sounds::packetLength(const std::string& path) {
    qint64 longest = 0;
    for (double seconds : LibraryProbe::packetTimes(path, "a:0", "duration_time", 8))
        longest = std::max(longest, qint64(seconds * 1e6 + 0.5));
    if (LibraryProbe::checkAgainstPrograms()) {
        const std::string packets = captureOutput("ffprobe -v error -select_streams a:0 -read_intervals %+#8 "
                                                  "-show_entries packet=duration_time -of csv=p=0 " +
                                                  MediaFixtures::quote(path) + " 2>/dev/null");
        qint64 program = 0;
        std::istringstream lines(packets);
        for (std::string line; std::getline(lines, line);)
            program = std::max(program, qint64(std::atof(line.c_str()) * 1e6 + 0.5));
        EXPECT_EQ(longest, program) << "the library's sound packet length of " << path << " differs from ffprobe's";
    }
    return longest;
}

std::string Sounds::decodeOptions() {
    // first_pts=0 pads from the file's start time, which the ffmpeg program takes as 0; async fills gaps between
    // packets (and drops overlaps) wider than 10 ms.
    return "-map 0:a:0 -af aresample=async=1:min_hard_comp=0.01:first_pts=0 -ac 1 -ar " + std::to_string(kRate) +
           " -f s16le -acodec pcm_s16le";
}

LibraryDecode::Sound Sounds::libraryOutput() {
    LibraryDecode::Sound sound;
    sound.chain = "aresample=async=1:min_hard_comp=0.01:first_pts=0";
    sound.rate = kRate;
    return sound;
}

void Sounds::takeSamples(const std::string& decoded) {
    const auto* samples = reinterpret_cast<const qint16*>(decoded.data());
    const size_t count = decoded.size() / 2;
    // A trailing part-step is dropped: 45 samples make 2 steps, and the last 5 samples are never
    // read.
    for (size_t at = 0; at + kStepSamples <= count; at += kStepSamples) {
        int peak = 0;
        for (int i = 0; i < kStepSamples; ++i)
            peak = std::max(peak, std::abs(int(samples[at + i])));
        if (peak < kAudible)
            continue;
        // The step index times 2500 µs: samples 40 to 59 are step 2, which starts at 5000.
        const qint64 start = qint64(at / kStepSamples) * kStepUs;
        // A step that begins exactly where the last span ends extends that span, so each run of
        // audible steps becomes one span.
        if (!_spans.empty() && _spans.back().second == start)
            _spans.back().second += kStepUs;
        else
            _spans.push_back({start, start + kStepUs});
    }
}

qint64 Sounds::lengthIn(qint64 startUs, qint64 endUs) const {
    qint64 total = 0;
    for (const Span& span : _spans)
        total += std::max<qint64>(0, std::min(endUs, span.second) - std::max(startUs, span.first));
    return total;
}

qint64 Sounds::firstIn(qint64 startUs, qint64 endUs) const {
    for (const Span& span : _spans)
        if (span.second > startUs && span.first < endUs)
            return std::max(startUs, span.first);
    return -1;
}

qint64 Sounds::length() const {
    return lengthIn(0, std::numeric_limits<qint64>::max());
}

qint64 Sounds::first() const {
    return firstIn(0, std::numeric_limits<qint64>::max());
}
