#pragma once

#include "base/FfmpegOwners.h"

#include <cstdint>
#include <deque>

namespace mediacore {

class Muxer;
class SizeBudget;

// Copied sound beside copied pictures under a size limit waits here until the pictures written reach its time, as
// HeldSound does for encoded sound: a file the limit ends gets the sound up to the end of its last picture and the
// next piece, which starts there, the rest. Written as it is read, the sound would run on past the last picture (by
// a packet, or over a whole gap where a camera's file skips pictures) and the next piece would hold it again.
// Times are the packets' own, on the range's timeline (the stream's ticks from the cut's start).
class CopiedSoundHold {
public:
    CopiedSoundHold() = default;
    // The copied sound stream's parameters and time base.
    CopiedSoundHold(const AVCodecParameters* parameters, AVRational timeBase);

    bool active() const { return _active; }
    // Takes the packet's data.
    int hold(AVPacket* packet);
    // The next packet held that ends by untilUs (µs on the range's timeline); nullptr when there is none.
    PacketPtr takeUntil(int64_t untilUs);
    // The next packet held that starts before untilUs, cut there: PCM at the sample, other sound kept whole where its
    // middle lies before untilUs; nullptr when there is none (the packets past untilUs are dropped).
    PacketPtr takeCut(int64_t untilUs);
    // The packets held up to untilUs written to the output stream, as takeCut gives them with `cut`, as takeUntil
    // does without, each charged to the budget and counted in bytes and packets; negative AVERROR when writing fails.
    // Counted with the pictures up to their end (the room below), they fit.
    int write(Muxer& muxer, SizeBudget& budget, int output, int64_t untilUs, bool cut, int64_t& bytes,
              int64_t& packets);
    // What the sound up to untilUs takes in the file, an estimate that errs high: the packets held that start before
    // untilUs, and those still to be read from where the held ones end (a file can store its sound behind its
    // pictures) at the rate of the packets held so far, or the stream's stated rate before any was held.
    int64_t bytesBefore(int64_t untilUs, int64_t& packets) const;

private:
    int64_t startUs(const AVPacket& packet) const;
    int64_t endUs(const AVPacket& packet) const;

    bool _active = false;
    bool _pcm = false;
    int _blockAlign = 0; // PCM: the bytes of a sample frame
    int _sampleRate = 0;
    int _frameSize = 0;   // samples a packet, as the stream states (0: not stated)
    int64_t _bitRate = 0; // as the stream states (0: not stated)
    AVRational _timeBase{1, 1};
    std::deque<PacketPtr> _packets;
    int64_t _heldEndUs = INT64_MIN; // where the last packet held ends
    int64_t _heldBytes = 0;         // all packets held so far, taken out or not
    int64_t _heldPackets = 0;
    int64_t _heldUs = 0;
};

} // namespace mediacore
