#pragma once

#include "base/FfmpegOwners.h"

#include <cstdint>

namespace mediacore {

// In the MP4 family a picture's stored length is the step to the next packet in decoding order, and a stream's
// pictures end where its packet last in that order ends. With reordered pictures (B-frames) that packet is not the
// last one shown: a frame long, it ends the pictures a frame after the last one starts, however long the source
// shows that one (a picture held under sound that runs on, the last of a variable rate). This holds an encoded
// stream's packets back one at a time, and makes the packet last in decoding order end, by its own time, where the
// latest picture ends.
class DecodingOrderEnd {
public:
    // Takes `packet` (times in the stream's time base) as the stream's last so far; gives in `ready` the packet
    // held before it, to be written now (empty before the second packet).
    int hold(AVPacket* packet, PacketPtr& ready);
    // The packet held last, its length reaching the latest end of a picture held; nullptr when none is held.
    PacketPtr last();

private:
    PacketPtr _held;
    int64_t _latestEnd = INT64_MIN; // the latest pts + duration of the packets held so far
};

} // namespace mediacore
