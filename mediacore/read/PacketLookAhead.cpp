/*
 * Keeps packets read ahead in a deque. next() gives them back in read order, then the error that
 * stopped reading ahead (once), then reads fresh. at() fills the deque up to a capped index, and
 * moveToFront() reorders what is held.
 */
#include "PacketLookAhead.h"

#include <algorithm>

namespace mediacore {

void PacketLookAhead::clear() {
    _ahead.clear();
    _pendingRc = 0;
}

int PacketLookAhead::next(AVPacket* packet, const Reader& read) {
    if (!_ahead.empty()) {
        av_packet_move_ref(packet, _ahead.front().get());
        _ahead.pop_front();
        return 0;
    }
    // The error is handed back once and then cleared, so the following next() reads from `read`
    // again.
    if (_pendingRc < 0) {
        const int rc = _pendingRc;
        _pendingRc = 0;
        return rc;
    }
    return read(packet);
}

AVPacket* PacketLookAhead::at(size_t i, size_t most, const Reader& read) {
    while (i >= _ahead.size()) {
        // The cap stops reading: with most 4, four packets held and i 5, the result is null and
        // nothing is read.
        if (_pendingRc < 0 || _ahead.size() >= most)
            return nullptr;
        PacketPtr packet = makePacket();
        if (!packet)
            return nullptr;
        if (const int rc = read(packet.get()); rc < 0) {
            // The failed read's result is kept, and at() returns null until next() has handed it
            // back.
            _pendingRc = rc;
            return nullptr;
        }
        _ahead.push_back(std::move(packet));
    }
    return _ahead[i].get();
}

void PacketLookAhead::moveToFront(size_t from, size_t to) {
    // rotate with from 2 and to 4 turns [a,b,c,d,e] into [c,d,a,b,e].
    std::rotate(_ahead.begin(), _ahead.begin() + static_cast<std::ptrdiff_t>(from),
                _ahead.begin() + static_cast<std::ptrdiff_t>(to));
}

} // namespace mediacore
