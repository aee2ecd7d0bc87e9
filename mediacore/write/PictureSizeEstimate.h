#pragma once

#include <cstdint>

namespace mediacore {

// The bytes an encoded picture still in the encoder will take, from the pictures written so far, for a size limit
// that stops the reading before the encoder holds more than fits.
//
// An encoder starts with a key picture, often many times the size of the pictures between key pictures (ten to
// a hundred times on a still or slowly moving picture): measured by the first picture alone, the pictures an
// encoder with a long look-ahead holds would seem to fill the file many times over, and a piece would end with a
// fraction of its limit. So the estimate is known once a picture other than a key picture has been written (or
// two key pictures, from an encoder that makes nothing else), and it is the average of the pictures between key
// pictures where there are any.
class PictureSizeEstimate {
public:
    void add(int64_t bytes, bool key);
    bool known() const { return _packets > _keyPackets || _keyPackets >= 2; }
    // Bytes a picture; 0 while not known.
    double perPicture() const;

private:
    int64_t _bytes = 0;
    int64_t _packets = 0;
    int64_t _keyBytes = 0;
    int64_t _keyPackets = 0;
};

} // namespace mediacore
