#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct AVPacket;

namespace mediacore {

// Packets a damaged file holds twice: an ASF data packet written again after itself (over the next one, or as one
// more) gives each piece of picture and sound it carries a second time, at the same time. Kept, every picture of
// that stretch is shown twice and its sound heard twice. A packet of a stream with the time, size and bytes of one
// given shortly before is such a repeat.
class RepeatedPackets {
public:
    void reset(unsigned streams);
    // Whether `packet` repeats one of its stream given shortly before; remembers it when not.
    bool repeats(const AVPacket& packet);

    // Packets of each stream remembered.
    static constexpr size_t kRemembered = 32;

private:
    struct Seen {
        int64_t time = 0;
        int size = 0;
        size_t hash = 0;
        bool operator==(const Seen&) const = default;
    };
    std::vector<std::deque<Seen>> _seen; // per stream, the latest last
};

} // namespace mediacore
