#pragma once

#include "base/FfmpegOwners.h"
#include "write/Encoder.h"

#include <cstdint>
#include <deque>

namespace mediacore {

// Under a size limit the sound waits here, decoded, until the pictures written reach its time: a file the limit
// ends early then gets its sound up to the end of its last picture, the last frame cut there, and the next piece,
// which starts there, the rest. Encoded sound could only end on a packet's edge, a few milliseconds off at each
// piece. Times in µs on the source's timeline.
class HeldSound {
public:
    // The sound is held from startUs on: what is read from there counts as not yet held.
    void begin(int64_t startUs) { _endUs = startUs; }
    // A frame of the filter graph's output, its pts in timeBase on a timeline whose 0 is originUs.
    int hold(const AVFrame* frame, AVRational timeBase, int64_t originUs);
    // The first frame held, taken out, when it starts before untilUs and ends by then, or with `cut` its part
    // before untilUs (the rest dropped); nullptr when there is none. timeBase receives its pts's time base.
    FramePtr take(int64_t untilUs, bool cut, AVRational& timeBase);
    void clear() { _frames.clear(); }
    // The end of the sound held so far, taken out or not (where it begins before any).
    int64_t endUs() const { return _endUs; }

    struct Room {
        int64_t bytes = 0;
        int64_t packets = 0;
    };
    // What the sound up to endUs still takes in the file, an estimate that errs high: the samples in the encoder
    // (bytesOut: what its packets took so far), the frames held that start before endUs, those still to be read
    // from where the held ones end to readUntilUs (a source can store its sound far behind its pictures), and the
    // encoder's last frame, which its drain fills up.
    Room room(const Encoder& encoder, int64_t bytesOut, int64_t endUs, int64_t readUntilUs) const;

    // What a sample of the encoder's sound takes in the file, in bytes: PCM's own size; else what the packets so far
    // took (bytesOut over samplesOut), or the stated bit rate, half as much again (the last packets of a run and a
    // variable rate's are larger than the average); 16-bit PCM's size when nothing tells.
    static double bytesPerSample(const AVCodecContext* encoder, int64_t bytesOut, int64_t samplesOut);

private:
    struct Frame {
        FramePtr frame;
        AVRational timeBase{1, 1};
        int64_t startUs = 0;
        int64_t endUs = 0;
    };
    std::deque<Frame> _frames;
    int64_t _endUs = 0;
};

} // namespace mediacore
