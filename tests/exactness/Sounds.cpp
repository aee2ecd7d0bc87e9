#include "Sounds.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

constexpr int kRate = 8000; // enough for a 440 Hz tone, and a small read
constexpr int kStepSamples = kRate * Sounds::kStepUs / 1000000;
constexpr int kAudible = 1000; // the tone peaks near 4096 (an eighth of full scale)

} // namespace

Sounds::Sounds(const std::string& path) {
    const std::string quoted = MediaFixtures::quote(path);
    const std::string packets = captureOutput("ffprobe -v error -select_streams a:0 -read_intervals %+#8 "
                                              "-show_entries packet=duration_time -of csv=p=0 " +
                                              quoted + " 2>/dev/null");
    std::istringstream lines(packets);
    for (std::string line; std::getline(lines, line);)
        _packetUs = std::max(_packetUs, qint64(std::atof(line.c_str()) * 1e6 + 0.5));
    if (_packetUs == 0)
        return;

    // first_pts=0 pads from the file's start time, which the ffmpeg program takes as 0; async fills gaps between
    // packets (and drops overlaps) wider than 10 ms.
    const std::string raw =
        captureOutput("ffmpeg -v error -nostdin -i " + quoted +
                      " -map 0:a:0 -af aresample=async=1:min_hard_comp=0.01:first_pts=0 -ac 1 -ar " +
                      std::to_string(kRate) + " -f s16le -acodec pcm_s16le - 2>/dev/null");
    const auto* samples = reinterpret_cast<const qint16*>(raw.data());
    const size_t count = raw.size() / 2;
    for (size_t at = 0; at + kStepSamples <= count; at += kStepSamples) {
        int peak = 0;
        for (int i = 0; i < kStepSamples; ++i)
            peak = std::max(peak, std::abs(int(samples[at + i])));
        if (peak < kAudible)
            continue;
        const qint64 start = qint64(at / kStepSamples) * kStepUs;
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
