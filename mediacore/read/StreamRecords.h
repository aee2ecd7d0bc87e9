#pragma once

#include "libMediaCore.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include <cstdint>
#include <vector>

struct AVStream;

namespace mediacore {

class Demuxer;

// Fills the C records that describe a file's streams (AUDIO_STREAM_INFO, VIDEO_STREAM_INFO).
class StreamRecords {
public:
    // Bit rates in bit/s for every stream of the file, by stream index. Streams whose container gives no bit
    // rate (Matroska, WebM, Ogg) get an estimate: the file's bit rate, less the known streams', shared by the
    // bytes each unknown stream has in the first seconds of the file. Where the rates stated add up to less than
    // half the file's, a stream whose bytes in those seconds come to more than twice its stated rate gets that
    // measure instead. Reads packets, then seeks back to 0.
    static std::vector<int64_t> bitRates(Demuxer& demuxer);

    static void fillAudio(const Demuxer& demuxer, int streamIndex, int64_t bitRate, AUDIO_STREAM_INFO& record);
    static void fillVideo(const Demuxer& demuxer, int streamIndex, int64_t bitRate, VIDEO_STREAM_INFO& record);

    // The clockwise rotation (0, 90, 180, 270) a stream's display matrix asks for. A matrix that turns by an angle
    // other than a quarter turn is not followed (0).
    static int rotation(const AVStream* stream);
    // Angle normalised to 0/90/180/270 (multiples of 90 taken mod 360; others rounded to the nearest quarter).
    static int normaliseAngle(int degrees);
    // Whether the display matrix also mirrors the picture left to right (after the rotation).
    static bool mirrored(const AVStream* stream);
    // One frame at the stream's believable rate (frameRate()), in µs; 0 when it states none.
    static int64_t frameLengthUs(const AVStream* stream);
    // The stream's frame rate as far as it is believable (0/1 when unknown): the declared average, unless it is
    // far above what the timestamps show or above any real source's.
    static AVRational frameRate(const AVStream* stream);
    // The pixel aspect the file states for a picture stream, as ffprobe reports it: the container's where it states
    // one (an H.263 .3gp's 1:1 over its bit stream's 12:11), else the bit stream's; 1:1 where neither does.
    static AVRational pixelAspect(const AVStream* stream);
    // Whether a VP8 or VP9 stream carries an alpha plane beside its pictures (WebM's AlphaMode), which FFmpeg's own
    // decoders leave out.
    static bool carriesAlpha(const AVStream* stream);
    // The pixel format the stream's pictures have: the codec's, with the alpha plane carriesAlpha() tells of.
    static AVPixelFormat pixelFormat(const AVStream* stream);
    // Whether a stream whose decoder set-up lives outside its packets (Vorbis's and Theora's three header packets)
    // came without it: an Ogg page that held it failed its checksum, and the reader left the stream none. Nothing
    // of such a stream decodes, and no writer takes it.
    static bool setUpMissing(const AVStream* stream);
    static constexpr double kMostFramesASecond = 1000;
};

} // namespace mediacore
