#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>

namespace mediacore {

class Demuxer;

// A source's timecode carried into a copy of it. FFmpeg's readers give the timecode of a file's first picture as
// "timecode" metadata (a QuickTime timecode track's on the video stream and on that track, MXF's on the file); its
// MOV/MP4 and MXF writers make their own timecode of the same metadata (a tmcd track, the MXF timecode component).
// A copy of a range starts the timecode at the range's first picture.
class SourceTimecode {
public:
    // The timecode of the source's first picture: the video stream's, else the file's; "" where it states none.
    static std::string of(const AVFormatContext* source, const AVStream* video);
    // `timecode` moved on by the pictures of `video` that start before firstPictureUs (µs after the stream's first
    // picture) at the stream's rate; "" where the timecode or the rate cannot be read.
    static std::string after(const std::string& timecode, const AVStream* video, int64_t firstPictureUs);
    // Gives the copied video stream `output` of `container` the timecode of the picture of the source's stream
    // `video` that starts at or after firstPictureUs (µs on the file's timeline), where the container holds one.
    static void carry(const Demuxer& source, int video, int64_t firstPictureUs, const AVOutputFormat* container,
                      AVStream* output);
};

} // namespace mediacore
