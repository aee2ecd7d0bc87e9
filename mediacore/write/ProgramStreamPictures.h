#pragma once

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include <cstdint>

namespace mediacore {

// H.264 pictures written into an MPEG program stream, each timed in the file.
//
// FFmpeg's program stream writer fills packs of a fixed size (2048 bytes unless the context says otherwise) and
// gives each pack's packet the times of the first picture that starts in it; a picture smaller than a pack, after
// another that started in the same pack, is written without times. MPEG-1/2 video is timed again by its decoder
// from the stream's rate and each picture's temporal reference; H.264 is not, and its readers then show such
// pictures nowhere or at a guessed time. A picture padded with filler data (a NAL unit decoders pass over) to at
// least a pack starts a packet of its own, timed: at 25 pictures a second at least 410 kbit/s, well below what
// recorders write to a program stream. (The writer still leaves about one picture in a hundred untimed: where the
// tail of the picture before fills a packet but for the bytes its times would take, it writes the packet untimed
// and the next picture's first bytes in it.)
class ProgramStreamPictures {
public:
    // Whether `stream`'s packets are padded in the output `context`: H.264 in a program stream.
    static bool padded(const AVFormatContext* context, const AVStream* stream);
    // Pads an H.264 packet in start-code form with filler data to at least the context's pack size. 0 or a
    // negative AVERROR (logged).
    static int pad(const AVFormatContext* context, AVPacket* packet);
    // The bytes a packet of `bytes` takes once pad() has padded it.
    static int64_t paddedBytes(const AVFormatContext* context, int64_t bytes);
};

} // namespace mediacore
