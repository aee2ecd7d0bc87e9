/*
 * Keeps running totals for all pictures and for key pictures alone, so the key pictures can be
 * taken out of the average.
 */
#include "PictureSizeEstimate.h"

namespace mediacore {

void PictureSizeEstimate::add(int64_t bytes, bool key) {
    _bytes += bytes;
    ++_packets;
    if (key) {
        _keyBytes += bytes;
        ++_keyPackets;
    }
}

double PictureSizeEstimate::perPicture() const {
    if (!known())
        return 0;
    // E.g. a 40000-byte key picture, then 1000 and 1200: (42200 - 40000) / (3 - 1) = 1100.
    if (_packets > _keyPackets)
        return static_cast<double>(_bytes - _keyBytes) / static_cast<double>(_packets - _keyPackets);
    return static_cast<double>(_keyBytes) / static_cast<double>(_keyPackets);
}

} // namespace mediacore
