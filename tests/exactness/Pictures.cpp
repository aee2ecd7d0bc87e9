/*
 * Pairs each picture's number with its start, by position. The start is PictureNumbers::times less
 * ProbeCache's start time, in whole microseconds. The queries pick pictures by where they start. A
 * file with no pictures, no video stream and a sound stream is measured by its probed duration
 * instead.
 */
#include "Pictures.h"

#include "ProbeCache.h"
#include "support/PictureNumbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

Pictures::Pictures(const std::string& path, std::vector<int> numbers) : _numbers(std::move(numbers)) {
    const double start = origin(path);
    for (double t : PictureNumbers::times(path))
        _startsUs.push_back(std::llround((t - start) * 1e6));
    const FfprobeResult& probe = ProbeCache::of(path);
    // Only a file that yields no numbers, has no video stream and has a sound stream gets a length
    // here; a duration of 0 leaves soundOnly() false.
    if (_numbers.empty() && !probe.firstVideo() && probe.firstAudio())
        _soundOnlyUs = std::llround(probe.duration * 1e6);
}

double Pictures::origin(const std::string& path) {
    return ProbeCache::of(path).startTime;
}

std::vector<int> Pictures::in(qint64 startUs, qint64 endUs) const {
    std::vector<int> numbers;
    for (size_t i = 0; i < _numbers.size() && i < _startsUs.size(); ++i)
        if (_startsUs[i] >= startUs && _startsUs[i] < endUs)
            numbers.push_back(_numbers[i]);
    return numbers;
}

qint64 Pictures::firstStart(qint64 startUs, qint64 endUs) const {
    for (qint64 start : _startsUs)
        if (start >= startUs && start < endUs)
            return start;
    return -1;
}

size_t Pictures::index(double fraction) const {
    if (_startsUs.size() < 2)
        return 0;
    // Example: with 10 starts, a fraction of 0.95 gives floor(9.5) = 9, which is clamped to 8 so
    // that inside() can always read the next start.
    const auto at = size_t(std::max(0.0, std::floor(fraction * double(_startsUs.size()))));
    return std::min(at, _startsUs.size() - 2);
}

qint64 Pictures::on(double fraction) const {
    if (soundOnly())
        return std::llround(fraction * double(_soundOnlyUs));
    return _startsUs.empty() ? 0 : _startsUs[index(fraction)];
}

qint64 Pictures::inside(double fraction) const {
    if (soundOnly())
        return on(fraction) + 16000;
    if (_startsUs.size() < 2)
        return 0;
    const size_t i = index(fraction);
    // Starts 0 and 40000 give 0 + 40000 * 2 / 5 = 16000, with integer division.
    return _startsUs[i] + (_startsUs[i + 1] - _startsUs[i]) * 2 / 5;
}
