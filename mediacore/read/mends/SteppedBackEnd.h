#pragma once

#include <cstdint>
#include <map>

namespace mediacore {

// Where a file's content ends when read through to its last packet, counting on past a clock that steps back (an
// FLV whose second half is stamped seconds early). What follows the step is played after what came before, as the
// decoder and a copy order it; the latest time alone would end the file at the step, and a join would leave out
// everything after it. A packet seconds before where its stream stands starts such a step only when the packet of
// that stream after it does too: one damaged time is no step.
class SteppedBackEnd {
public:
    // A packet of stream `stream` from `startUs` to `endUs` (µs on the file's timeline).
    void add(int stream, int64_t startUs, int64_t endUs);
    // The end of all added, on the continued timeline; 0 before any.
    int64_t endUs() const { return _endUs; }

    // A step back of less than this is pictures reordered or sound frames overlapping, not a clock's step.
    static constexpr int64_t kLeastStepUs = 1'000'000;

private:
    struct Track {
        int64_t stepUs = 0;        // added to the stream's times after its clock stepped back
        int64_t endUs = INT64_MIN; // where the stream stands, on the continued timeline
        int64_t pendingUs = 0;     // a step seen once, confirmed by the stream's next packet
    };
    std::map<int, Track> _tracks;
    int64_t _endUs = 0;
};

} // namespace mediacore
