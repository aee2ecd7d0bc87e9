/*
 * Tracks where each stream ends on a timeline carried past clock steps back, taking a step only
 * when two packets in a row lie over a second behind.
 */
#include "SteppedBackEnd.h"

#include <algorithm>

namespace mediacore {

void SteppedBackEnd::add(int stream, int64_t startUs, int64_t endUs) {
    Track& track = _tracks[stream];
    const bool back = track.endUs != INT64_MIN && startUs + track.stepUs < track.endUs - kLeastStepUs;
    if (!back) {
        track.pendingUs = 0;
    } else if (track.pendingUs == 0) {
        // Seen once: a damaged time until the next packet agrees.
        track.pendingUs = track.endUs - (startUs + track.stepUs);
        return;
    } else {
        // The step is the first packet's distance back, and that held-back packet never counts
        // toward the end.
        track.stepUs += track.pendingUs;
        track.pendingUs = 0;
    }
    track.endUs = std::max(track.endUs, endUs + track.stepUs);
    _endUs = std::max(_endUs, track.endUs);
}

} // namespace mediacore
