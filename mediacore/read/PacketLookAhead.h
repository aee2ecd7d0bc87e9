#pragma once

#include "base/FfmpegOwners.h"

#include <cstddef>
#include <deque>
#include <functional>

namespace mediacore {

// Packets read ahead of where a reader gives them, for a mend that looks at what follows before it decides: they
// are given first, in the order read, and the error that ended reading ahead is given once they are.
class PacketLookAhead {
public:
    using Reader = std::function<int(AVPacket*)>;

    void clear();
    // The next packet: a looked-ahead one first, else from `read`; its result (or reading ahead's) where that fails.
    int next(AVPacket* packet, const Reader& read);
    // The `i`th packet after the one given last, read ahead through `read` where needed; null past `most` packets
    // ahead or where reading fails.
    AVPacket* at(size_t i, size_t most, const Reader& read);
    size_t size() const { return _ahead.size(); }
    // Packets `from` to `to` (not included) ahead moved before the others, in their order; to <= size().
    void moveToFront(size_t from, size_t to);
    // The `i`th packet ahead, i < size().
    AVPacket& operator[](size_t i) const { return *_ahead[i]; }

private:
    std::deque<PacketPtr> _ahead;
    int _pendingRc = 0; // what reading ahead ended with, given once the packets read before it are
};

} // namespace mediacore
