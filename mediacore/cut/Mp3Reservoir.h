#pragma once

#include "base/FfmpegOwners.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediacore {

// An MP3 frame's sound data may begin in the frames before it (the bit reservoir): a copy that starts at a frame
// whose data begins earlier decodes silence for its first two or three frames, about 0.08 s. This keeps the data
// the frames passed over leave for the next, and makes the first copied frame hold it itself: the same frame at a
// higher bitrate whose data begins in it, the later frames' data unmoved at its end.
//
// Only MPEG audio layer III frames are touched; anything else is told apart by its header and left as it is.
class Mp3Reservoir {
public:
    // A frame of the stream not copied (passed over before the copy's start), in order.
    void pass(const uint8_t* frame, size_t size);
    // The first copied frame made to decode without the frames before it; empty when it needs nothing or cannot
    // be made so (the data it needs was not passed over, or no bitrate holds it all).
    std::vector<uint8_t> selfContained(const uint8_t* frame, size_t size) const;

    // The same for packets: a packet not copied, and the first one copied, whose data is replaced where it needs
    // the frames before it. Returns 0 or a negative error.
    void pass(const AVPacket* packet) { pass(packet->data, size_t(packet->size)); }
    int makeSelfContained(AVPacket* packet) const;
    // Gives the packet the data of `frame` (a selfContained() result); nothing when it is empty.
    static int replace(AVPacket* packet, const std::vector<uint8_t>& frame);

    void clear() { _data.clear(); }

private:
    std::vector<uint8_t> _data; // the latest frames' sound data areas, at most as much as a frame can reach back
};

} // namespace mediacore
