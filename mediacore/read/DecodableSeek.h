#pragma once

#include <cstdint>

namespace mediacore {

class Demuxer;

// A seek after which decoding a video stream shows the picture at the target. A demuxer's seek lands on what
// its index calls a key frame, which is not always one a decoder can start from (an MPEG-TS index marks every
// timestamp), so the decoder drops pictures until the next real key frame, which may lie past the target. Here
// the first picture decoded after the seek is checked, and the seek steps further back (1 s, 2 s, 4 s, ...,
// then the file's start) until that picture is a key frame at or before the target. In a stream whose pictures do
// not all carry a time (a program stream), the landing must also reach a picture the file times before the target,
// since the times worked out before that one can be off by a picture.
class DecodableSeek {
public:
    // Leaves `demuxer` positioned for reading; 0 or a negative AVERROR (AVERROR_EXIT when stopped).
    // `landedUs`, when given, receives what to hand Demuxer::seek() to stand there again without the search
    // (-1: Demuxer::rewind()). With `soundStream`, the landing must also be early enough for that stream's sound to
    // decode from the target on (a seek by the video can land past the sound just before it); videoStream may then
    // be -1. With `videoCopied`, the video is copied, not decoded: the first key frame read from the landing, where
    // the copy starts, must lie at or before the target; `copyStartTicks`, when given, then receives the time
    // (stream ticks) of the last key frame at or before the target, where the copy starts (AV_NOPTS_VALUE: none).
    static int seek(Demuxer& demuxer, int videoStream, int64_t timeUs, int64_t* landedUs = nullptr,
                    int soundStream = -1, bool videoCopied = false, int64_t* copyStartTicks = nullptr);
};

} // namespace mediacore
