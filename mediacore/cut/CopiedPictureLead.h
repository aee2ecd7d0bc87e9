#pragma once

#include <cstdint>

namespace mediacore {

class Demuxer;

// Copied pictures start on the key picture at or before a range's start, so they can show from before it. A
// container that times each stream from its own first packet (AVI) then starts both streams together: copied sound
// from the range's start would play ahead of its pictures by that lead. Such sound starts with the pictures, from
// the same time of the source.
class CopiedPictureLead {
public:
    // Where copied sound starts (µs on the file's timeline) for a range from startUs, when the video stream is
    // copied too into a container that does not keep each stream's own start: the time of the key picture at or
    // before startUs that the file's index names, or startUs where it names none or every picture starts a copy.
    static int64_t soundStartUs(const Demuxer& source, int videoStream, int64_t startUs);
};

} // namespace mediacore
