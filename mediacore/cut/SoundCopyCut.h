#pragma once

#include "LosslessEdgeCoder.h"
#include "base/FfmpegOwners.h"
#include "read/mends/FlacFramePosition.h"

#include <cstdint>
#include <memory>

namespace mediacore {

// Which packets of a copied sound stream a range keeps, and where it cuts them.
//
// - PCM: a packet is a run of whole sample frames (block_align bytes each), cut at the sample the range says.
// - ADPCM of fixed-size blocks (IMA and Microsoft's, as WAV and AVI store them): a packet is a run of whole blocks,
//   each kept where its middle falls in the range (a .wav's reader gives four blocks, 185 ms, a packet).
// - Lossless sound FFmpeg also encodes (LosslessEdgeCoder): the packet across an end is decoded and its samples in
//   the range encoded again in the same codec; the packets between are copied.
// - A packet that cannot be cut (it states no length, or its edge does not encode again), and every frame of lossy
//   sound (AAC, MP3, AC-3, Opus, Vorbis), is kept whole where its middle falls in the range, so that two ranges
//   that meet share it with neither and each ends within half a frame of its ends.
// - Lossy sound decodes a frame from the one before it (the overlap of its transform; Vorbis gives nothing for the
//   first packet it decodes): the frame before the range's first is named as its priming, for a container that
//   hides what lies before the start to keep there.
//
// A packet's first sample is counted from its time; where the clock is coarser than the samples (Matroska's
// milliseconds) the count carries on from the packet before, so the rounding of each time does not move the cut,
// and a FLAC frame's own header places it (FlacFramePosition), the first one read after a seek too.
class SoundCopyCut {
public:
    enum class Verdict {
        Drop,  // before the range (or owned by the one before it)
        Keep,  // the range's, cut to it where it holds more
        End,   // at or past the range's stop: no later packet is the range's either
        Prime, // lossy sound before the range: a frame just before its first, which primes the decoder for it
    };
    enum class Kind { Pcm, Blocks, Lossless, Frames };

    SoundCopyCut() = default;
    // startUs / stopUs: the range on the file's timeline (µs from its start time); startUs <= 0 keeps what lies
    // before the start time too, stopUs INT64_MAX runs to the end.
    SoundCopyCut(const AVStream* stream, int64_t originUs, int64_t startUs, int64_t stopUs);

    // The range's stop, once it is known after the first packets were taken (µs on the file's timeline, as the
    // constructor's); INT64_MAX runs to the end.
    void stopAt(int64_t stopUs);

    static Kind kindOf(const AVCodecParameters* parameters);
    // The bytes of one sample frame (all channels) of PCM of whole bytes a sample; 0 for other sound. Stated or not
    // (QuickTime's and Matroska's readers leave the block alignment unset).
    static int pcmFrameBytes(const AVCodecParameters* parameters);
    // Whether a copy of the stream into the container is cut here: not into DV (its writer takes a picture's length
    // of sound a packet), and lossy sound only where the container keeps the priming frame before 0 unheard (MP4,
    // Ogg) or starts each stream at its own first time (Matroska); elsewhere (AVI, ASF, FLV...) its first frame kept
    // would be heard late, and the frames covering the range are kept.
    static bool cuts(const AVOutputFormat* container, const AVCodecParameters* parameters);
    bool active() const { return _sampleRate > 0; }

    // The next packet of the stream in file order (times in the stream's ticks). A kept packet that reaches past
    // an end comes back cut: data, time and length. Negative AVERROR only on a failure to allocate.
    int take(AVPacket* packet, Verdict& verdict);

    // Where the last packet kept ends on the file's timeline (µs, rounded up, so that a range starting there starts
    // on the next sample); AV_NOPTS_VALUE before any.
    int64_t keptEndUs() const;

private:
    // The packet's first sample and its number of samples (0 when it does not say).
    void place(const AVPacket& packet, int64_t& first, int64_t& count) const;
    int64_t ticksOf(int64_t sample) const;
    // The packet cut to its samples [skip, skip + keep): false when it cannot be (it is then kept whole).
    bool cutPacket(AVPacket* packet, int64_t skip, int64_t keep);

    Kind _kind = Kind::Frames;
    AVRational _timeBase{1, 1};
    int _sampleRate = 0;
    int _blockAlign = 0;   // PCM: the bytes of a sample frame; blocks: of a block
    int _blockSamples = 0; // blocks: the samples a block holds
    int64_t _originUs = 0;
    int64_t _from = INT64_MIN;         // the range's first sample
    int64_t _to = INT64_MAX;           // the sample after its last
    int64_t _next = AV_NOPTS_VALUE;    // where the packet after the last one taken starts (samples)
    int64_t _keptEnd = AV_NOPTS_VALUE; // where the last packet kept ends (samples)
    int64_t _longest = 0;              // the longest frame yet (samples): how far the next one may reach
    std::shared_ptr<LosslessEdgeCoder> _lossless;
    FlacFramePosition _flac;
    int64_t _streamStart = 0; // where the stream's first sample lies on its clock (samples)
};

} // namespace mediacore
