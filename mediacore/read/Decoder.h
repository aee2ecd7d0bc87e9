#pragma once

#include "base/FfmpegOwners.h"

#include <deque>

namespace mediacore {

// Decodes one stream. push() a packet (nullptr drains at the end), then pull() frames until AVERROR(EAGAIN)
// or AVERROR_EOF. Frames come out in presentation order with best_effort_timestamp in the stream's time base (a
// reordering stream's pictures with their own packets' times where they have them; a frame without one, or a picture
// timed at or before the one before it, follows the frame before it; a reordering stream's picture whose time breaks
// the order of the pictures that follow it is timed between its neighbours, so after the first picture such a stream's
// pictures come out three pictures later than the decoder gives them, up to fifteen where their times break the order).
// Damaged packets are skipped, not reported. A picture stream's decoder opened on an AVStream gives its pictures the
// pixel aspect the container states where it states one, as players and the ffmpeg program show them (an H.263 .3gp's
// 1:1, though its bit stream says 12:11). VP8 and VP9 with an alpha plane are decoded by libvpx, whose pictures keep
// it. Pictures a decoder predicts from a grey picture of its own, before its first key picture, are passed over (see
// pull()).
class Decoder {
public:
    // threads 0 lets FFmpeg pick (frame and slice threads where the codec has them). The decoder keeps nothing of
    // the stream: it may go (a demuxer that opens its file again) while the decoder lives on.
    int open(const AVStream* stream, int threads = 0);
    // The same for a stream described by its parameters and time base; pictures keep their bit stream's aspect.
    int open(const AVCodecParameters* parameters, AVRational timeBase, int threads = 0);
    int push(const AVPacket* packet);
    int pull(AVFrame* frame);
    // Forgets buffered frames, after a seek.
    void reset();

    AVCodecContext* context() const { return _context.get(); }
    bool isOpen() const { return _context != nullptr; }

private:
    static constexpr int kMaxSkippedFrames = 64;
    static constexpr size_t kHeldPictures = 4; // a picture held and the three after it
    // Pictures held where their times break the order: enough for those in their places to outnumber a few moved.
    static constexpr size_t kMostHeldPictures = 16;

    int open(const AVCodecParameters* parameters, AVRational timeBase, int threads, const AVCodec* codec);
    // The decoder's next frame, damaged packets passed over.
    int receive(AVFrame* frame);
    // The next frame to give, timed as the decoder times it.
    int take(AVFrame* frame);
    // A frame's time made to follow the frame given before it where it does not.
    void time(AVFrame* frame);
    // The held picture timed between its neighbours where its time breaks their order.
    void mendOrder();
    // Whether a picture held after the held one lies at or before it.
    bool outOfOrder() const;

    CodecContextPtr _context;
    AVRational _timeBase{0, 1};
    AVRational _statedAspect{0, 1};    // the container's pixel aspect, 0/1 when it states none
    int64_t _nextPts = AV_NOPTS_VALUE; // where the frame after the last one pulled starts
    int64_t _lastPts = AV_NOPTS_VALUE; // where the last frame pulled starts
    bool _keyGiven = false;            // video: a picture not predicted from nothing has been pulled
    bool _draining = false;
    std::deque<FramePtr> _held; // reordering video: pictures taken from the decoder, not given yet
};

} // namespace mediacore
