#pragma once

#include "PictureForm.h"
#include "base/FfmpegOwners.h"

#include <cstdint>
#include <string>

namespace mediacore {

// Encodes one output stream. push() a frame (nullptr drains at the end), then pull() packets until
// AVERROR(EAGAIN) or AVERROR_EOF. Packets carry the encoder's time base (context()->time_base).
class Encoder {
public:
    struct Video {
        const AVCodec* codec = nullptr;
        int width = 0;
        int height = 0;
        AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
        AVRational timeBase{1, 25};
        AVRational frameRate{25, 1};
        AVRational sampleAspect{1, 1};
        int64_t bitRate = 0; // bit/s; 0 leaves the codec's quality default
        bool globalHeader = false;
        // No reordered (B) frames: every prefix of the packets in writing order shows a gap-free run of frames,
        // which a size limit that ends the file at any packet needs, and a container that keeps no presentation
        // times (AVI), where the reordering delay would show the pictures late against the sound.
        bool inPresentationOrder = false;
        // The encoder's fastest settings, for a few pictures that stand in for the source's between copied ones
        // (speed matters more there than the last bit of quality at the bit rate).
        bool fastest = false;
        // For pictures that continue a source stream: its profile (FFmpeg's name, "" for the encoder's choice),
        // at most this many B-frames in a row (-1: the encoder's choice); its colour description and field order.
        std::string profile;
        int maxBFrames = -1;
        PictureForm form;
    };

    struct Audio {
        const AVCodec* codec = nullptr;
        int sampleRate = 44100;
        AVSampleFormat sampleFormat = AV_SAMPLE_FMT_FLTP;
        int channels = 2;
        int64_t bitRate = 0;
        bool globalHeader = false;
    };

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder();

    int open(const Video& video);
    int open(const Audio& audio);

    // frameTimeBase is the time base of the frame's pts. Audio frames are stamped by counting samples from the
    // first frame's time, so the rounding of a coarse input clock (1/1000 in Matroska) cannot make gaps. An
    // encoder given no frame before the nullptr has nothing to drain: the encoder is not asked, and pull() gives
    // AVERROR_EOF. A WMA encoder is given a frame of silence just before the first frame (see leadsInWithSilence).
    int push(AVFrame* frame, AVRational frameTimeBase);
    int pull(AVPacket* packet);

    AVCodecContext* context() const { return _context.get(); }
    // Audio: the number of samples every frame but the last must have; 0 when any number will do.
    int frameSize() const;
    // Frames given to the encoder whose packets have not come out yet.
    int64_t framesInFlight() const { return _framesIn - _packetsOut; }
    // Audio: the samples given to the encoder whose packets have not come out yet, its delay included (a count of
    // frames says little where many small frames make one packet, as Vorbis's 64 samples do).
    int64_t samplesInFlight() const;
    // Audio: the samples the packets that came out cover.
    int64_t samplesOut() const { return _samplesOut; }
    // `samples` of silence in the shape (format, rate, channels) of `like`; nullptr when out of memory.
    static FramePtr makeSilence(const AVFrame& like, int samples);

private:
    int finishOpen(CodecContextPtr context, const AVCodec* codec, AVDictionary** options);
    bool leadsInWithSilence() const;
    // Whether the encoder leaves the decoding times of an encode of kUnreorderedPictures or fewer unset (pull()).
    bool takesDelayUnset() const;
    static constexpr int64_t kUnreorderedPictures = 2;
    int pushLeadIn(const AVFrame& first, int samples);
    // Frees the encoder, first giving one that cannot close without a frame a blank one.
    void close();

    CodecContextPtr _context;
    bool _drainedEmpty = false; // drained without having been given a frame
    int64_t _framesIn = 0;
    int64_t _packetsOut = 0;
    int64_t _nextSamplePts = AV_NOPTS_VALUE;
    int64_t _firstSamplePts = AV_NOPTS_VALUE;
    int64_t _samplesOut = 0;
};

} // namespace mediacore
