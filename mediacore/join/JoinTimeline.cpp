/*
 * Lays the clips end to end on the output timeline: each clip starts where the one before ends,
 * less the transition that one was allowed.
 */
#include "JoinTimeline.h"

#include <algorithm>

namespace mediacore {

int64_t JoinTimeline::maxTransitionUs(int64_t leftLengthUs, int64_t rightLengthUs) {
    return std::max<int64_t>(0, std::min(leftLengthUs, rightLengthUs) / 2);
}

JoinTimeline::JoinTimeline(const std::vector<Entry>& entries) {
    _placements.reserve(entries.size());
    int64_t start = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        Placement placement;
        placement.startUs = start;
        placement.lengthUs = std::max<int64_t>(0, entries[i].lengthUs);
        if (i + 1 < entries.size() && entries[i].transitionUs > 0) {
            int64_t next = std::max<int64_t>(0, entries[i + 1].lengthUs);
            // Example: lengths 10 s and 4 s with 3 s asked gives min(3, min(10, 4) / 2) = 2 s, so
            // the next clip starts at 8 s.
            placement.transitionUs = std::min(entries[i].transitionUs, maxTransitionUs(placement.lengthUs, next));
        }
        start = placement.endUs() - placement.transitionUs;
        _placements.push_back(placement);
    }
    // The last clip never gets a transition, so its end is the output's length.
    _durationUs = _placements.empty() ? 0 : _placements.back().endUs();
}

} // namespace mediacore
