#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AVFormatContext;

namespace mediacore {

// A stream whose first packets came from seconds later in the file: an ASF file whose first data packet was moved
// there (swapped with a later one, or written over by it). The reader takes the file's start from those packets,
// so every packet after them lies seconds before the start, where every job drops it (a file cut short kept none),
// and a copy's muxer refuses the step back. Such first packets are strays: they are given the places just before
// the packets that follow them, a step of the stream apart (as a packet moved within the file is timed between its
// neighbours), and the file starts there.
//
// Fed one stream's packet times in file order, from its first, it tells whether those first packets stray: they
// lie further than any jump after the first that comes back, and all of them do.
class MovedFirstPackets {
public:
    struct Placement {
        size_t strays = 0; // the stream's first packets that stray
        int64_t next = 0;  // the time of the first packet that does not
        int64_t step = 1;  // ticks between the packets after it, on average
        int64_t timeOf(size_t stray) const { return next - static_cast<int64_t>(strays - stray) * step; }
    };

    explicit MovedFirstPackets(int64_t farTicks) : _farTicks(farTicks) {}
    // The stream's next packet's time (AV_NOPTS_VALUE: none); false once more times tell nothing more, the one given
    // then left out.
    bool add(int64_t ticks);
    std::optional<Placement> placement() const;

    // For an opened and probed ASF `context` (the file `path`, named in the log): each stream whose first packets
    // stray starts where they are placed, and the file where its earliest stream does.
    static void mendStart(AVFormatContext& context, const std::string& path, int64_t farUs);

    // Packets of one stream looked at before its first is taken to be in its place.
    static constexpr size_t kMostStrays = 16;
    // Packets read after the first that comes back, for the stream's step.
    static constexpr size_t kStepPackets = 8;
    // Packets of all streams read at most by mendStart().
    static constexpr int kMostRead = 512;

private:
    int64_t _farTicks;
    std::vector<int64_t> _times;
    std::optional<size_t> _back; // index of the first time that comes back
};

} // namespace mediacore
