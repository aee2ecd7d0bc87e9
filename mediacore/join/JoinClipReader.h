#pragma once

#include "JoinClip.h"
#include "JoinOutputShape.h"
#include "base/FfmpegOwners.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

struct AVAudioFifo;

namespace mediacore {

// Reads one clip of a re-encoded join, already in the output's shape: its range decoded exactly (frame-accurate
// cut), pictures turned upright and fitted inside the output size, sound at the output's rate and channels with
// the clip's volume applied. The join asks for sound by the sample and for pictures either each once with its own
// time, or one per output frame: the reader then picks the picture on screen at each output frame's time (dropping
// or repeating pictures where the frame rates differ); a picture belongs to the output frame its start time falls
// in, counted from the clip's picture origin (pictureOrigin()), so each picture of a clip at the output's rate is
// written once. It gives silence where the clip has no sound.
//
// Each stream is read through its own demuxer, so a file whose streams are stored far apart never makes one
// stream's frames pile up while the other is looked for.
class JoinClipReader {
public:
    // `pictureOriginUs`: the time on the clip's timeline that output frame 0 of the clip stands for.
    JoinClipReader(const JoinClip& clip, const JoinOutputShape& shape, const std::atomic<bool>& stop,
                   int64_t pictureOriginUs);
    ~JoinClipReader();
    JoinClipReader(const JoinClipReader&) = delete;
    JoinClipReader& operator=(const JoinClipReader&) = delete;

    // The part of the file's timeline (µs) whose sound the clip plays, stop INT64_MAX for "to the end"; before open().
    // The clip's range unless the join sets it: the time its pictures span, where that differs (EncodingJoin).
    void setSoundRange(int64_t startUs, int64_t stopUs);

    int open();

    // The picture of the clip's next output frame (the first call gives frame 0 of the clip), fitted inside the
    // output size but not padded; nullptr when the clip has no picture. `again`, when given, tells whether it is the
    // picture given for the frame before (no picture of the clip starts in this frame). `early`, when given, tells
    // whether it is the clip's first picture given before it is due (standing in for the frames before it), which
    // then does not count as given: the frame it is due in gives it again, not as `again`. 0 or a negative AVERROR.
    int nextPicture(FramePtr& picture, bool* again = nullptr, bool* early = nullptr);

    // The clip's next picture as the clip holds it, each once, with its start in µs since the picture origin (a
    // picture on screen at the range's start counts as starting there); nullptr after the last. For a join that
    // keeps every picture's own time instead of one picture per output frame. 0 or a negative AVERROR.
    int nextOwnPicture(FramePtr& picture, int64_t& sinceOriginUs);
    // The picture on screen `sinceOriginUs` after the picture origin (before the first picture is due, that one), for
    // a transition's frames, which compose two clips' pictures on the output's frame grid; nullptr when the clip has
    // no picture. The pictures before it are passed; the one on screen is what nextOwnPicture() gives next.
    int pictureAt(int64_t sinceOriginUs, FramePtr& picture);
    // Gives back a picture nextOwnPicture() gave: the next call of either sees it again.
    void putBack(FramePtr picture);

    // The clip's next `count` samples into planar float `planes` (the output's channels); silence where the
    // clip has no sound left. 0 or a negative AVERROR.
    int readSound(float* const* planes, int count);

    // The size a picture of width x height (pixel aspect `sampleAspect`, turned by `rotation` degrees clockwise
    // for display) takes inside a box of pixels of `boxAspect`, keeping its displayed shape: even numbers, the box's
    // own where it nearly fits.
    static std::pair<int, int> fittedSize(int width, int height, AVRational sampleAspect, int rotation, int boxWidth,
                                          int boxHeight, AVRational boxAspect = AVRational{1, 1});

    // Where the first picture of the clip's range starts and where its last one starts, in µs on the clip's
    // timeline (0 = the range's start as the video's clock tells it, PictureRange::edgeTicks), read packet by
    // packet (demuxing only). `found` is false for a clip without pictures. 0, or a negative AVERROR when stopped
    // or a read failed.
    struct PictureSpan {
        bool found = false;
        int64_t firstUs = 0;
        int64_t lastUs = 0;
        AVRational frameRate{0, 1}; // the clip's own, as far as it is believable (0/1 when unknown)
        // Where the range starts inside a picture: how much later than the start the next picture starts (the cut
        // shows that one from the start on, ExactCut); else 0.
        int64_t leadUs = 0;
    };
    static int pictureSpan(const JoinClip& clip, const std::atomic<bool>& stop, PictureSpan& span);

    // The clip's picture origin: its first picture where the video starts at most a picture's length after the
    // clip's start (a Matroska file's video at 0.021 s), else the clip's start, whose first frames then show the first
    // picture until it is due (video that starts late, kept in step with the sound).
    static int64_t pictureOrigin(int64_t firstPictureUs, AVRational frameRate);
    // The output frame (at `frameRate`) a picture starting `sinceOriginUs` after the picture origin falls in.
    static int64_t slotAt(int64_t sinceOriginUs, AVRational frameRate);

private:
    struct Lane;
    struct FifoDeleter {
        void operator()(AVAudioFifo* fifo) const;
    };

    int openLane(Lane& lane, int streamIndex);
    int pump(Lane& lane);
    int decodePacket(Lane& lane, const AVPacket* packet);
    int acceptFrame(Lane& lane, FramePtr frame);
    int buildGraph(Lane& lane, const AVFrame* first);
    int endInput(Lane& lane);
    int pullGraph(Lane& lane);
    int deliverSound(AVFrame* frame, AVRational timeBase);
    int queueSilence(int wanted);
    int64_t slotOf(const AVFrame* picture) const;
    int64_t sinceOriginOf(const AVFrame* picture) const;
    // Passes the pictures `due` says are due, the last of them then on screen, and gives a copy of the picture on
    // screen (before the first is due, that one).
    int showDue(const std::function<bool(const AVFrame*)>& due, FramePtr& picture);

    const JoinClip& _clip;
    const JoinOutputShape& _shape;
    const std::atomic<bool>& _stop;

    std::unique_ptr<Lane> _video;
    std::unique_ptr<Lane> _audio;
    AVRational _pictureTimeBase{1, 1};
    std::deque<FramePtr> _pictures;     // fitted pictures not yet shown, on the clip's timeline
    FramePtr _shown;                    // the picture on screen
    int64_t _nextSlot = 0;              // the clip's next output frame
    int64_t _givenPts = AV_NOPTS_VALUE; // the start of the picture nextPicture() gave last (clip's timeline)
    int64_t _lastOwnUs = -1;            // the start nextOwnPicture() gave last
    int64_t _pictureOriginUs = 0;
    int64_t _soundStartUs = 0; // the file's timeline, µs (setSoundRange)
    int64_t _soundStopUs = INT64_MAX;
    std::unique_ptr<AVAudioFifo, FifoDeleter> _sound;
    int64_t _soundQueued = 0; // samples put into _sound since the clip's start, silence for gaps included
    int64_t _silenceDue = 0;  // samples of a gap not yet put into _sound
    FramePtr _afterSilence;   // the sound that follows that gap
    AVRational _afterSilenceTimeBase{1, 1};
    static constexpr int kSilenceChunk = 1 << 16;
};

} // namespace mediacore
