#pragma once

#include <cstdint>

struct AVFormatContext;
struct AVPacket;

namespace mediacore {

// Mends WavPack blocks whose header damage changed. Each block states the index of its first sample and how many
// samples it holds, and a file's blocks follow each other without a gap. A block stating an index of 0 after later
// ones starts the sound again where the file started: FFmpeg indexes the blocks by the times they state, so a seek to
// the start lands on the last such block, and a job kept that one block of 16 (0.5 s of 8 s) where the ffmpeg
// program decodes them all. A block stating more samples than any block holds (2^31: the decoder refuses more than
// 150000) lasts 13 hours, which a copy stated as its own length.
//
// Each block read after the first since a seek or the file's start is timed where the one before it ends, and one of
// a length no block has takes the length of the one before it; its header states both as well, so a copy keeps the
// mended block and the decoder decodes it.
class WavPackBlocks {
public:
    // Forgets what the blocks of an earlier file showed.
    void forget() { _misplaced = false; }
    // Where reading starts again (the file opened, a seek, a rewind) in `context`: the next block read is the first.
    void restart(const AVFormatContext& context);
    // Times `packet` (a block of the file's one stream) where the block before it ends.
    void mend(AVPacket& packet);
    // Whether a block read stated a time other than where the one before it ended: the index the demuxer built
    // from the times stated sends a seek to the wrong block, so seeks read from the file's start.
    bool misplaced() const { return _misplaced; }

    // FFmpeg's WavPack decoder refuses a block of more samples.
    static constexpr int64_t kMostBlockSamples = 150'000;

private:
    bool _enabled = false;
    bool _misplaced = false;
    int64_t _nextTicks = INT64_MIN; // where the block before ends (samples); INT64_MIN: none read yet
    int64_t _lastLength = 0;        // the samples of the block before (0: unknown)
};

} // namespace mediacore
