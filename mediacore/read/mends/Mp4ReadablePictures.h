#pragma once

#include <cstdint>

struct AVFormatContext;
struct AVPacket;

namespace mediacore {

// An MP4 whose chunk table places its last pictures past the file's end (damaged offsets, or a file cut short with
// its index at the front) holds pictures only up to the first of them. Its sound goes on where the pictures cannot:
// read as it is, a job would write sound past the last picture, held over that sound, or a join would stretch it.
// The sound ends where the readable pictures end, as it does where a file is cut short with its sound.
class Mp4ReadablePictures {
public:
    // Where the readable pictures end, in AV_TIME_BASE units on the file's own clock: the decoding time of the first
    // sample of the first video track after which no sample of it lies within the file's `fileSize` bytes.
    // AV_NOPTS_VALUE when the track's last sample is readable, the file is no MP4, or none of the track is readable.
    static int64_t endUs(const AVFormatContext& context, int64_t fileSize);
    // Whether `packet` is sound (or any stream but pictures) that starts at or after `endUs`.
    static bool pastEnd(const AVFormatContext& context, const AVPacket& packet, int64_t endUs);
};

} // namespace mediacore
