#pragma once

#include "base/FfmpegOwners.h"

#include <cstdint>
#include <vector>

namespace mediacore {

class Demuxer;

// Seeks in a program stream whose key pictures carry no time of their own (see PictureOutputTimes). FFmpeg's seek
// by time finds no time to land by there: it lands pictures away and takes the time of where it landed for the
// file's start. Such a file is read from its start instead, and passed over up to the key picture at or before the
// target, whose time only reading the file tells. The times of the key pictures read so far are kept, so a seek
// reads ahead only past the last one known.
class UntimedKeyPictures {
public:
    void reset() {
        _keys.clear();
        _toEnd = false;
    }

    // Opens `demuxer` again at its start (Demuxer::rewind) and reads up to the key picture of its first video stream
    // at or before timeUs (µs on the file's timeline), which is left in `held`: the next packet it is to give. The
    // packets before it are passed over, as a seek landing there passes over them; with no key picture that early,
    // reading starts at the file's start.
    int seek(Demuxer& demuxer, int64_t timeUs, PacketPtr& held);

private:
    void note(const AVPacket& packet, int video);

    std::vector<int64_t> _keys; // the key pictures' presentation times (the video stream's ticks), rising
    bool _toEnd = false;        // _keys holds every key picture of the file
};

} // namespace mediacore
