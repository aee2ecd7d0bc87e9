#pragma once

#include "PictureOutputTimes.h"
#include "base/FfmpegOwners.h"
#include "read/mends/MatroskaCues.h"
#include "read/mends/MovedClusters.h"
#include "read/mends/MxfIndexMend.h"
#include "read/mends/OggLastPages.h"
#include "read/mends/PictureOrderTimes.h"
#include "read/mends/RunsPastRangeEnd.h"
#include "read/mends/StalledClock.h"
#include "read/mends/SteppedBackClusters.h"
#include "read/mends/StrayBlockTimes.h"
#include "read/mends/UnfitLacedBlocks.h"
#include "read/mends/UntimedKeyPictures.h"
#include "read/mends/WavPackBlocks.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace mediacore {

// The reading end of a media file: opens it, names its streams, seeks and hands out packets.
//
// Times in µs are on the file's own timeline: 0 is the file's start time (AVFormatContext::start_time), so a
// transport stream that starts at 1.4 s still runs from 0. Each Demuxer owns its own AVFormatContext, so several
// may read one file at once.
class Demuxer {
public:
    Demuxer() = default;
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    // Opens and probes the file. `stop`, when given, interrupts blocking reads (they return AVERROR_EXIT).
    // Fails on a missing, empty or unreadable file and on one without a decodable audio or video stream.
    int open(const std::string& path, const std::atomic<bool>* stop = nullptr);
    // As open(), but where the container's header states every stream and a believable duration (MP4/MOV,
    // Matroska/WebM) nothing more is read: no packet is demuxed or decoded, so it is cheap enough for a window's
    // main thread. What only decoding tells (a picture's pixel format, a frame rate) is then left out and
    // headerOnly() is true; such a demuxer tells the streams and the duration, not more. Other files are opened
    // as by open().
    int openHeader(const std::string& path);
    bool headerOnly() const { return _headerOnly; }
    // From now on `stop` (null: nothing) interrupts blocking reads, as if given to open(): for a demuxer opened on
    // one thread and read on another.
    void setStop(const std::atomic<bool>* stop);

    // Both belong to the file as it is open now: seek() and rewind() may open it again (see rewind()), which frees
    // them. Hold a stream's index, or a copy of what is needed of it, across either, never the pointer.
    AVFormatContext* context() const { return _context.get(); }
    AVStream* stream(int index) const { return _context->streams[index]; }
    const std::string& path() const { return _path; }

    // Video streams that are pictures over time: attached pictures (covers) are left out. Both lists hold the streams
    // known once the file is opened: a stream the demuxer adds while reading (an FLV tag of the wrong type) is
    // damage, and tables sized at opening are indexed by these numbers.
    std::vector<int> videoStreams() const;
    std::vector<int> audioStreams() const;
    int firstVideoStream() const; // -1 when none
    int firstAudioStream() const; // -1 when none
    // Whether the file holds pictures over time that cannot be read (a damaged header: no picture size, and none
    // the decoder could find), so a job that writes pictures would leave them out.
    bool hasUnreadableVideo() const;
    // The first sound stream whose header states what no sound holds (no channels, a rate of 1 Hz, a PCM block that
    // does not fit its channels), which no job can write as it is; -1 when none.
    int damagedSoundStream() const;
    // Whether that is so of stream `index`.
    bool soundDamaged(int index) const;
    // The first damaged sound stream where the sound a job takes (`chosen`, or the first sound stream when -1) is
    // damaged or none is whole: no job can write the file's sound. -1 when the sound taken is whole, damaged
    // streams beside it being left out.
    int damagedTakenSound(int chosen) const;
    // The first sound stream the file is read without, its blocks laced by sizes that do not fit them (see
    // LacedSoundBlocks): not among audioStreams(), and no reader reads it; -1 when none.
    int unreadableSoundStream() const { return _unreadableSound.empty() ? -1 : _unreadableSound.front(); }
    // Whether that is so of stream `index`.
    bool soundUnreadable(int index) const;
    // Whether the file's times put its content in far too short a span for its bytes to be believed.
    bool timingDamaged() const;

    // The declared duration, or the measured one where the declared one is missing or absurd (see open()).
    int64_t durationUs() const;
    // Whether durationUs() was measured because the header's was missing or absurd.
    bool durationMeasured() const { return _measuredUs > 0; }
    int64_t originUs() const { return _originUs; }

    // Where the file's audio and video content really ends (µs on the file's timeline), read packet by packet from
    // where the demuxer stands to the end, whatever the header declares: 0 when nothing could be read, a
    // negative AVERROR when stopped or when a read failed. Reads the whole file (demuxing only).
    int64_t measureContentEndUs();

    // Seeks every stream to the key frame at or before timeUs (the caller decodes and drops up to the target); with
    // no key frame that early, or in a file with a stream whose timestamps stand still, to the file's start.
    int seek(int64_t timeUs);

    // Back to the file's start, so that the next read gives the file's first packet: nothing to do before the
    // first read, the first byte for program and transport streams, a seek by time for other files where the file
    // allows it, else the file opened again (a file without an index, such as a truncated Matroska without cues,
    // can only be read from its start once; a Matroska seek passes over blocks timed before where it lands, and in
    // a file whose streams start far apart a seek by time skips packets).
    int rewind();

    // The next packet of any stream; AVERROR_EOF at the end, AVERROR_INVALIDDATA where a damaged file's readable
    // part ends (both: endsReading()). A failed read of the file, or a file that shrank while it was read, is a
    // negative AVERROR of its own and fails the reader's job. In formats whose timestamps may jump (MPEG-TS and
    // -PS: a recording whose clock reset, files joined end to end), a jump back, or forward by more than 10 s, is
    // taken out, so the timeline runs on from where it was. In every other format a span of more than 10 s in which
    // no stream has anything is taken out the same way, unless the packets after it come back to the time before
    // it: then the jump was a damaged packet's, and the rest of the file keeps its times. A picture shown further
    // after its decoding than any jump and than a stream reorders is damaged: its decoding time stands in. A stream
    // whose timestamps stand still is timed by its rate (see StalledClock); a Matroska block whose own time strays
    // from its neighbours' by more than any jump, or is missing, is timed between them (see StrayBlockTimes); a
    // Matroska cluster whose time was set back is moved on to where its streams stand (see SteppedBackClusters).
    int read(AVPacket* packet);
    // Where the range that will be read ends (µs on the file's timeline; INT64_MAX: the file's end): a run of
    // Matroska blocks past it among earlier ones, after which the file comes back into the range, is passed over
    // (see RunsPastRangeEnd). Kept across seeks.
    void setRangeEnd(int64_t us) { _pastRangeEnd.setEndUs(us == INT64_MAX ? us : us + _originUs); }
    static bool endsReading(int rc);
    // The time taken out by forward jumps since the last seek or rewind.
    int64_t takenOutUs() const { return _takenOutUs; }

    // A stream's ticks <-> µs on the file's timeline.
    int64_t toTicks(int streamIndex, int64_t timeUs) const;
    int64_t toMicroseconds(int streamIndex, int64_t ticks) const;
    // Where a stream says it ends, in µs on the file's timeline; INT64_MAX when it does not say.
    int64_t streamEndUs(int streamIndex) const;

private:
    static int interrupted(void* self);

    int seekQuietly(int64_t timeUs);
    // No key frame of the index (the default stream's) lies at or before timeUs.
    bool beforeFirstKeyFrame(int64_t timeUs) const;
    // The stream whose index starts earliest, when that is before the default stream's; -1 when none does.
    int leadingStream() const;
    int readFailure(int rc);
    // The next packet as the file stores it, before any time is mended.
    int readStored(AVPacket* packet);
    // Opens the file again, at its start, keeping which streams are discarded.
    int reopen();
    int openContext(const std::string& path, const std::atomic<bool>* stop, bool probeStreams = true);
    bool headerTellsAll() const;
    // Allocates and opens the format context (`raw`: null on failure), MP4 edit lists left out when asked.
    // `view`: the byte view it reads through, when the file needs one (see MxfIndexMend); to outlive `raw`.
    int openFormat(AVFormatContext*& raw, MxfViewPtr& view, bool withoutEditLists);
    // For an MXF packet that swallowed the KLVs after its own (see MxfIndexMend::swallowedKey): mends that KLV's
    // length in the view, opens the file again through it and reads up to the same packet, whole now, in
    // `packet`. AVERROR_INVALIDDATA (the readable part ends) where the length cannot be mended.
    int mendSwallowingPacket(AVPacket* packet);
    // For a Matroska packet read (`rc` 0), or the end of the file (`rc` AVERROR_EOF), after the reader passed over
    // the rest of a cluster at blocks whose lace sizes do not fit (see UnfitLacedBlocks): unlaces those blocks in the
    // view, reads on through it from before them, and gives in `packet` what was passed over first. `rc` where
    // nothing was passed over; a negative AVERROR where the file cannot be read again.
    int readPassedOver(AVPacket* packet, int rc);
    int measureWhereUnbelievable();
    // Where timestamps may jump: whether the declared duration is far longer than the file's bytes last at the rate
    // its first seconds are written at, or a jump shows in them already (a clock that jumps hours ahead halfway
    // gives the header its length). Reads from the start and rewinds.
    bool outlastsItsBytes(int64_t declaredUs, int64_t size);
    // What the forward jumps found before `timeUs` (µs on the mended timeline) add to it on the file's own clock.
    int64_t jumpedBeforeUs(int64_t timeUs) const;
    // Finds the streams whose timestamps stand still (see StalledClock): from an MP4's index, or from the first
    // packets of a format that states a time per packet and has no index (FLV, Ogg).
    int findStalledStreams();
    // Finds whether an MPEG-1/2 stream's key pictures come without a time of their own (see PictureOutputTimes),
    // which a seek by time cannot land on. Reads from the start and rewinds.
    int findUntimedPictures();
    void setOrigin();
    // Whether a fragmented MP4's stated length ends with the fragment indexed at opening while the file holds more.
    bool fragmentsOutlastDuration() const;
    // Video streams without an average frame rate get the one their first pictures' timestamps show.
    int measureFrameRates();
    void applyMeasuredFrameRates();
    // Where the packets at the file's end end (µs), read from the key frame before `declaredUs`; -1 when that cannot
    // be told (no seek, or no end reached within a few hundred packets).
    int64_t tailEndUs(int64_t declaredUs);
    // Pictures over time and sound: the streams whose packets tell where the content ends.
    std::vector<bool> countedStreams() const;
    // Where the counted streams end by their own durations (µs on the file's timeline; INT64_MAX: one states none).
    int64_t tracksEndUs() const;
    // Whether the counted streams' first timestamps lie further apart than any jump.
    bool startsFarApart() const;
    // Where `packet` ends (µs) if its stream is counted and it is timed and whole, else -1.
    int64_t endOf(const AVPacket* packet, const std::vector<bool>& counted) const;
    void forgetJumps();
    bool seesEveryStream() const;
    void stampUntimed(AVPacket* packet);
    // Whether `ticks` (AV_NOPTS_VALUE: none) is a time a file can hold, within kLatestUs of 0.
    static bool believable(int64_t ticks, AVRational timeBase);
    void restartUntimed(int64_t timeUs);
    static constexpr int64_t kBackwardJumpUs = 100'000;
    static constexpr int64_t kForwardJumpUs = 10'000'000;
    // An ASF packet of pictures or sound this far from its stream's neighbours is one moved in the file.
    static constexpr int64_t kStrayAsfPacketUs = 1'000'000;
    // The most pictures a video stream reorders (shows after pictures decoded later).
    static constexpr int kReorderedPictures = 16;
    // About 30 years: any time further from 0 is damage, and sums and differences of times within it cannot overflow.
    static constexpr int64_t kLatestUs = 1'000'000'000'000'000;
    // 10 GB a second.
    static constexpr int64_t kDensestBytesPerUs = 10'000;
    // Samples an MP4's index places past the file's end in a row that read() passes over before it believes the end.
    static constexpr int kSkippedSamples = 64;
    // A packet of sound with a fixed frame size stating more frames than this is damaged (see read()).
    static constexpr int64_t kLongestSoundFrames = 4;
    // No packet of Vorbis or Opus sound holds more samples (see read()).
    static constexpr int64_t kLongestVariableSoundSamples = 8192;

    // An MXF file whose index contradicts its essence is read through a view of its bytes that mends the index (see
    // MxfIndexMend), as is one an essence KLV's length of swallowed what follows; the view outlives the context.
    std::vector<MxfIndexMend::Patch> _viewPatches;
    std::string _patchedPath;          // the file _viewPatches were found for
    std::vector<int> _unreadableSound; // Matroska sound streams whose laced blocks do not fit (LacedSoundBlocks)
    std::string _lacingCheckedPath;    // the file _unreadableSound was found for
    MxfViewPtr _view;
    InputContextPtr _context;
    std::string _path;
    std::atomic<const std::atomic<bool>*> _stop{nullptr}; // looked at by the reader's interrupt callback
    bool _discontinuous = false;                          // the format's timestamps may jump (AVFMT_TS_DISCONT)
    bool _chained = false;                                // an Ogg file of several links (OggLastPages)
    bool _untimedPictures = false; // MPEG-1/2 key pictures without times of their own: seeks read from the start
    int64_t _jumpOffsetUs = 0;     // added to every timestamp after the jumps taken out so far (formats without jumps)
    int64_t _takenOutUs = 0;       // the forward jumps taken out so far
    int64_t _lastJumpUs = 0;       // the last forward jump taken out, until the timeline comes back from it
    int64_t _frontierUs = INT64_MIN;        // the furthest end of any packet read (AV_NOPTS_VALUE: none yet)
    std::vector<int64_t> _nextDtsUs;        // per stream: where its next packet is expected (AV_NOPTS_VALUE: unknown)
    std::vector<int64_t> _streamShiftUs;    // per stream, where timestamps may jump: added to its timestamps
    std::vector<int64_t> _streamTakenOutUs; // per stream, where timestamps may jump: its forward jumps taken out
    std::vector<int> _keysRead;             // per stream: key frames read since the last seek or rewind
    int64_t _readStartUs = 0;               // where reading started (the origin, or a seek's target), in µs
    // Per stream: the next packet's time in its ticks while the stream has carried none (AV_NOPTS_VALUE once it has).
    std::vector<int64_t> _untimedNext;
    StalledClock _stalled;            // found at opening; kept when the file is opened again
    StrayBlockTimes _strayTimes;      // Matroska blocks whose own time damage moved
    SteppedBackClusters _steppedBack; // Matroska clusters whose time damage set back
    PictureOrderTimes _pictureOrder;  // Matroska H.264 pictures whose time damage moved among reordered ones
    MovedClusters _movedClusters;     // Matroska clusters that damage moved within the file
    RunsPastRangeEnd _pastRangeEnd;   // Matroska blocks placed among earlier ones, past a range's end
    MatroskaCues _cues;               // a Matroska file's seek index, checked against its clusters
    PictureOutputTimes _outputTimes;  // H.264 pictures of an AVI, stored with decoding times alone
    UntimedKeyPictures _untimedKeys;  // where a seek lands while _untimedPictures
    WavPackBlocks _wavPackBlocks;     // WavPack blocks whose stated place damage changed; kept when opened again
    UnfitLacedBlocks _unfitBlocks;    // Matroska blocks whose lace sizes do not fit, found as reading passes them
    OggLastPages _oggLastPages;       // an Ogg sound stream's last page, read first after a seek
    PacketPtr _heldPacket;            // the packet read() gives next, read by such a seek
    // What readStored() gives next: read again after blocks reading passed over were unlaced (see readPassedOver).
    std::deque<PacketPtr> _passedOver;
    // Forward jumps taken out of the default stream's timeline while the whole file was read at opening: where each
    // lands on the mended timeline (µs) and how far the file's clock jumped there. A seek to a time of the mended
    // timeline goes to the file's clock by them; kept when the file is opened again.
    struct TimelineJump {
        int64_t atUs;
        int64_t jumpUs;
    };
    std::vector<TimelineJump> _timelineJumps;
    int _jumpsOfStream = -1;                // >= 0 while the jumps of that stream are being found
    int64_t _measuredUs = 0;                // > 0: the content's measured end, in place of the header's
    bool _headerOnly = false;               // opened by openHeader without reading any packet
    std::vector<AVRational> _measuredRates; // per stream: the average measured at opening ({0, 1}: none)
    static constexpr int kRatePackets = 1000;
    static constexpr int64_t kRateSpanUs = 5'000'000;
    static constexpr int64_t kMeasurableBytes = 256LL << 20;
    static constexpr int kTailPackets = 500;
    int64_t _originUs = 0;
    unsigned _openedStreams = 0; // the streams the file had once opened and probed
    int64_t _openedSize = 0;     // the file's size when it was opened
    bool _atStart = false;       // nothing read since the file was opened or rewound
    // Where an MP4's readable pictures end for good, on the file's own clock (see Mp4ReadablePictures).
    int64_t _readablePicturesEndUs = AV_NOPTS_VALUE;
};

} // namespace mediacore
