#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace mediacore {

// Marks a Cinepak picture a key frame as its own bytes say. An AVI reader without the file's index (idx1 cut off,
// zeroed, or out of reach past a wrong movi size) marks every picture a key frame, and a copy started on a picture
// that draws on the one before shows what the decoder held, not the picture (a cut of 2.8-5.2 s of a 15 fps file
// showed pictures 2-7 where 42-47 belong).
class CinepakKeyFrames {
public:
    // Sets or clears `packet`'s key flag where `stream` is Cinepak and its frame header and strips can be read: a key
    // frame's every strip is an intra strip (0x10), which draws on no picture before it. Where the reader marked it
    // otherwise, so is the stream's index entry for it, which the reader made from its own mark.
    static void mark(AVStream& stream, AVPacket* packet);

    static constexpr int kFrameHeaderBytes = 10;
    static constexpr int kStripHeaderBytes = 12;
};

} // namespace mediacore
