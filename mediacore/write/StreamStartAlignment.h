#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediacore {

// Some containers (AVI) keep no start time per stream: each stream plays from its own first packet, whatever time
// that packet was given; only the video can wait, whole frames, behind empty chunks (dropped frames) before its
// first picture. A copied cut hands them sound that starts a part of a packet, or a few packets, before its video's
// first packet (the sound packet the cut start falls in, an encoder's delay before the first picture), and that sound
// would then play late against the pictures by as much. This chooses, from each stream's first packets, the first
// one to write, so that every stream starts where the video does, less the frames it waits (within half a sound
// packet), and the offset that makes each stream's first written packet time 0.
class StreamStartAlignment {
public:
    struct Packet {
        int64_t startUs = 0; // decoding time (presentation time where there is none)
        int64_t durationUs = 0;
    };
    struct Stream {
        bool video = false;
        std::vector<Packet> packets; // the first packets written, in order
    };

    // Whether enough of each stream is known to decide: every stream has a packet, and each non-video stream
    // reaches past the video's start.
    static bool decidable(const std::vector<Stream>& streams);

    // How far the earliest other stream starts before the video's first packet (0 when none does): how long the
    // video would wait, in whole frames, to keep its place after the sound (a B-picture decoder's delay in an AVI
    // source plays the sound that long before the first picture).
    static int64_t soundLeadUs(const std::vector<Stream>& streams);

    // How many of each stream's leading packets to leave out: non-video packets whose middle lies before the first
    // video packet's start less `videoWaitsUs`, the time the video waits before its first picture. A stream that
    // starts after the video keeps all its packets; nothing can move it.
    static std::vector<size_t> leftOut(const std::vector<Stream>& streams, int64_t videoWaitsUs = 0);

private:
    static bool videoStart(const std::vector<Stream>& streams, int64_t& startUs);
};

} // namespace mediacore
