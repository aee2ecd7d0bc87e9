#pragma once

#include "Mp3Reservoir.h"
#include "SoundCopyCut.h"
#include "base/FfmpegOwners.h"
#include "read/DecodeTimeRebuilder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mediacore {

// One stream of a conversion copied packet for packet over the cut's range: which packets the range keeps, and
// their times moved so that the cut's start is 0. What it keeps goes to the same writing as encoded packets (the
// size limit counts both), so the writing stays with the conversion.
class RangeCopy {
public:
    enum class Verdict {
        Drop,     // not the range's: the packet is passed over
        Write,    // the range's: its times are moved, ready to write
        Kept,     // the range's, kept back until the range has ended (keptAtEnd)
        RangeEnd, // at or past the range's stop: no later packet is the range's either
    };

    RangeCopy() = default;
    // The range in the stream's ticks (edge ticks, as the pictures take them); keepsPriming when the container
    // hides what lies before 0, where the sound's priming packet just before the start stays; fromFileStart when
    // the range starts where the file does.
    RangeCopy(const AVStream* stream, int64_t startTicks, int64_t stopTicks, bool keepsPriming, bool fromFileStart);

    // What becomes of the next packet read of the stream, in file order. Negative AVERROR when the first MP3
    // frame copied cannot be made to decode on its own.
    int take(AVPacket* packet, Verdict& verdict);
    // Where the last packet written starts on the source's clock (stream ticks, steps added); AV_NOPTS_VALUE when
    // it carried no time.
    int64_t lastTicks() const { return _lastTicks; }
    // The range's start, which the times written are moved back by.
    int64_t startTicks() const { return _startTicks; }
    // Video: the key frame the copy starts on (stream ticks), the last at or before the range's start; key frames
    // read before it are passed over with what follows them.
    void startFrom(int64_t keyTicks) { _firstKeyTicks = keyTicks; }
    // Sound: which packets the range keeps and where they are cut is decided sample by sample (SoundCopyCut)
    // instead of by the packets' times against the range's ticks.
    void cutSound(SoundCopyCut cut) { _sound = std::move(cut); }
    // Whether the sound is cut by a SoundCopyCut; and then where the last packet written ends on the file's timeline
    // (µs), AV_NOPTS_VALUE before any.
    bool cutsSound() const { return _sound.active(); }
    int64_t soundEndUs() const { return _sound.keptEndUs(); }
    // Video whose every picture is a key frame, of a range in which no picture starts (it lies where a camera's file
    // skips pictures): the picture on screen at its start, the last before it, timed at the range's start; nullptr
    // when there is none. A player shows it over the range, and a file of pictures needs one.
    PacketPtr pictureOnScreen();
    // Video: a picture that starts at or past the range's stop but is sent before pictures that start in it (the
    // reference they are predicted from) is held back, and goes out, first, only once such a picture comes; the
    // next held one, ready to write, else nullptr. Held ones nothing in the range refers to are never written.
    PacketPtr releaseHeld();
    // Video into a container that shows a track only up to where its pictures end (hidesTrailingPackets): the
    // pictures past the stop that go out are timed where the range's pictures end, with no length, so that they
    // are decoded for the pictures predicted from them and never shown. That end is known only once every picture
    // of the range has come, so from the first of them on the packets are kept back (Verdict::Kept).
    void hidePastStop() { _hidesPastStop = _video; }
    // Once the range has ended (RangeEnd, or the file's end): the next packet kept back, ready to write, else
    // nullptr.
    PacketPtr keptAtEnd();

private:
    // A subtitle event: kept when it shows in the range, cut to the range's ends.
    void takeEvent(AVPacket* packet, Verdict& verdict);

    AVRational _timeBase{1, 1};
    int64_t _startTicks = 0;
    int64_t _stopTicks = INT64_MAX;
    bool _video = false;
    bool _subtitle = false;
    bool _keepsPriming = false;
    bool _everyPictureKey = false;           // video whose every packet is a key frame
    bool _startsUnmarked = false;            // video copied from the file's start whose index marks no key frame
    bool _mp3 = false;                       // MP3 sound
    bool _started = false;                   // video: a key frame has been passed on
    int64_t _firstKeyTicks = AV_NOPTS_VALUE; // video: the key frame to start on, when known
    int64_t _copiedEnd = AV_NOPTS_VALUE;     // where the last packet passed on ends (stream ticks, steps added)
    int64_t _stepTicks = 0;                  // added to the times after the source's clock stepped back
    int64_t _reorderTicks = 0;               // the furthest a packet steps back without the clock stepping back
    int64_t _lastDts = AV_NOPTS_VALUE; // the decoding time of the last packet passed on (stream ticks, steps added)
    int64_t _lastTicks = AV_NOPTS_VALUE;
    int _videoDelay = 0; // video: how many pictures the stream reorders
    // Reordered video whose first picture copied came without a decoding time (Matroska's after a seek): every
    // picture's, worked out from the presentation times, instead of the writer's guess.
    std::optional<DecodeTimeRebuilder> _decodeTimes;
    int64_t _keyPts = AV_NOPTS_VALUE; // video whose decoding times are worked out: its first key picture's time
    // Video whose every picture is a key frame: the last picture before the range's start. Shared, as the range's
    // settings are copied before any packet is taken.
    std::shared_ptr<AVPacket> _before;
    Mp3Reservoir _reservoir; // MP3: the data the frames before the first copied one leave for it
    bool _soundCopied = false;
    int64_t _primedDts = AV_NOPTS_VALUE; // the decoding time a priming frame was written at (stream ticks)
    SoundCopyCut _sound;
    std::vector<std::shared_ptr<AVPacket>> _held; // video: the pictures past the stop held back, in file order
    bool _releasing = false;                      // video: a picture of the range came after the held ones
    int64_t _shownTo = AV_NOPTS_VALUE; // video: the latest start of a picture past the stop passed on (output ticks)
    bool _hidesPastStop = false;
    int64_t _frameTicks = 1;                      // video: a picture's length, for one that states none
    int64_t _rangeEnd = AV_NOPTS_VALUE;           // video: where the range's pictures end (output ticks)
    std::vector<std::shared_ptr<AVPacket>> _kept; // video: kept back until the range's end, in file order
};

} // namespace mediacore
