#pragma once

#include <cstdint>

struct AVCodecParameters;
struct AVPacket;

namespace mediacore {

// Where a FLAC frame's first sample lies in its stream, as its own header says: a stream of fixed block size numbers
// its frames, one of variable size its samples. A container whose clock is coarser than the samples (Matroska's
// milliseconds) states a frame's time only to its tick; the header states it to the sample.
class FlacFramePosition {
public:
    // Nothing known: every frame's place is unknown.
    FlacFramePosition() = default;
    explicit FlacFramePosition(const AVCodecParameters* parameters);

    // Whether the stream is FLAC whose set-up states its block size.
    bool known() const { return _blockSize > 0; }
    // The frame's first sample counted from the stream's first, or -1 when its header cannot be read.
    int64_t firstSample(const AVPacket& packet) const;

private:
    int64_t _blockSize = 0; // the stream's block size (its set-up's smallest), which a fixed block size keeps
};

} // namespace mediacore
