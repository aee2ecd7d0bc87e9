#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A file's first sound stream sample by sample, as the ffmpeg program decodes it (mixed to one channel, at a rate
// given; read in the test's process, see LibraryDecode): for sources whose tone rises in pitch all along, so that no stretch of it repeats another and a stretch
// of an output's samples says where in the source it lies.
class ToneSamples {
public:
    ToneSamples(const std::string& path, int rate);
    // Samples read before (outputs that hold a range together, one after another).
    explicit ToneSamples(std::vector<int32_t> samples) : _samples(std::move(samples)) {}

    const std::vector<int32_t>& samples() const { return _samples; }
    int64_t count() const { return int64_t(_samples.size()); }

    // Where the `length` samples of `part` from `at` lie in these, searched from `from` to `to` (both included):
    // the place that holds them exactly, or with `exact` false the one most like them (a lossy codec's); -1 when
    // none does (exact) or the part is out of reach.
    int64_t find(const ToneSamples& part, int64_t at, int64_t length, int64_t from, int64_t to, bool exact) const;

private:
    std::vector<int32_t> _samples;
};
