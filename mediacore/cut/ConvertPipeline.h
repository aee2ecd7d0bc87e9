#pragma once

#include "FurtherTracks.h"
#include "HeldSound.h"
#include "OutputPlan.h"
#include "base/ConvertSettings.h"
#include "read/Demuxer.h"
#include "stages/FilterGraphBuilder.h"
#include "write/Muxer.h"
#include "write/SizeBudget.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace mediacore {

struct ConvertLane;

// One run of a conversion: demux -> decode -> exact cut -> filter -> encode -> mux, into one file.
//
// The worker loop reads packets in file order and pushes each through its stream's lane until every lane has
// passed the cut's end (or the file ends), then drains decoders, graphs and encoders and writes the trailer.
// The stop flag is checked between packets and interrupts blocking I/O; the size budget ends the run early but
// cleanly. The caller owns the file's name and removes it when run() fails or is stopped.
class ConvertPipeline {
public:
    ConvertPipeline(const ConvertSettings& settings, Demuxer& source, const std::vector<int64_t>& bitRates,
                    const std::atomic<bool>& stop, std::atomic<int>& progress);
    ~ConvertPipeline();

    // 0 when the file is complete; AVERROR_EXIT when stopped; another negative AVERROR on failure (logged).
    int run(const std::string& outputFile);

    // Whether the size limit ended the run before the cut's end.
    bool limitReached() const;
    // Where the written file ends on the source's timeline (µs): the end of the last video frame written (of the
    // sound without video). After a run the size limit ended early, the rest of the source starts there: with a
    // size limit the video is encoded without reordering, so the frames written are a gap-free run; copied video
    // ends where its gap-free run does (copiedRunEnd). Read off the video's own ticks, so that a cut starting there
    // starts on the first picture not written.
    int64_t writtenEndUs() const;
    // After a run: the sound stream left out because nothing of it decoded under pictures that did; -1 when none was.
    int undecodableSound() const { return _undecodableSound; }

private:
    using Lane = ConvertLane;

    // A codec or graph that wants more input (EAGAIN) or has given all it will (EOF): neither is a failure.
    static bool wanted(int rc);

    int openVideoLane();
    // The cut range in the lane's own stream ticks.
    void setLaneRange(Lane& lane, const AVStream* stream) const;
    int openAudioLane();

    int buildGraph(Lane& lane);
    void keepRotationMetadata(const Lane& lane);

    int readAll();
    // Whether an encoded video's pictures written do not yet tell what those to come take (PictureSizeEstimate).
    bool pictureSizeUnknown() const;
    int drain();
    int drainLane(Lane& lane);
    int copyPacket(Lane& lane, AVPacket* packet);
    // The packets a copied lane kept back to its range's end (RangeCopy::keptAtEnd), written.
    int writeKept(Lane& lane);
    int decodePacket(Lane& lane, const AVPacket* packet);
    int receiveFrames(Lane& lane);
    int acceptFrame(Lane& lane, FramePtr frame);
    int passFrame(Lane& lane, AVFrame* frame);
    // Video: the picture waits until the next one is kept (holdPicture passes the one waiting on) or the range ends
    // (releasePicture passes it on; the range's last picture lasts to the range's end, as the source shows it).
    int holdPicture(Lane& lane, FramePtr picture);
    int releasePicture(Lane& lane, bool lastOfRange);
    // Where the first picture after `pts` starts (the lane's stream ticks), read from the packets that follow;
    // INT64_MAX when none does (with _sourceEnded set where the reading reached the file's end). For the last
    // picture of a run the size limit ended: whether the range holds more, and how long that picture shows where its
    // container left its length to the next picture's start (a .webm's blocks).
    int64_t nextPictureAfter(const Lane& lane, int64_t pts);
    // How long a decoded frame lasts, in its stream's ticks (0 when nothing tells).
    int64_t frameDuration(const Lane& lane, const AVFrame* frame) const;
    int filterFrame(Lane& lane, AVFrame* frame);
    // Silence from where the sound given so far ends to `toPts` (graph timeline), where that is a gap (SoundGap).
    int fillSoundGap(Lane& lane, const AVFrame& like, int64_t toPts);
    int endGraphInput(Lane& lane);
    int pullGraph(Lane& lane);
    int pumpGenerated(int64_t untilUs);
    int64_t mainTimeUs() const;
    // Copied video under a size limit: where the pictures written run without a gap to from the first (stream
    // ticks). Packets go in decoding order, so the limit can refuse a picture that shows before one already written
    // (a B-frame after the picture it refers to); the next piece starts at the first picture missing.
    int64_t copiedRunEnd(const Lane& lane) const;
    int encodeFrame(Lane& lane, AVFrame* frame);
    // The frame (nullptr: the drain) through the lane's encoder, its packets on to writePacket.
    int encode(Lane& lane, AVFrame* frame, AVRational frameTimeBase);
    int writePacket(Lane& lane, AVPacket* packet, AVRational timeBase);
    void endWithinRange(AVPacket* packet, AVRational timeBase) const;
    // Where a video packet ends on the source's timeline.
    int64_t videoEndUs(const Lane& lane, const AVPacket& packet, AVRational timeBase) const;
    // Under a size limit: whether a packet of packetBytes as written (a picture, with room for the sound up to its
    // end) still fits, charged to the budget when it does.
    bool admits(int64_t packetBytes, bool video, int64_t videoEnd, const HeldSound::Room& copiedSound = {});
    // Under a size limit, when the first picture does not fit with the sound before it (sound that leads the
    // pictures): the sound up to the picture's start (µs on the source's timeline), while it fits.
    int writeLeadingSound(int64_t pictureUs);
    // Whether the sound up to endUs has been read (or the source has none left to give there).
    bool soundCovers(int64_t endUs) const;
    void noteRead(Lane& lane, const AVPacket& packet);
    // Under a size limit the sound is held, decoded, until the video has been written up to its time (HeldSound):
    // a file the limit ends early carries its sound up to the end of its last picture exactly.
    bool holdsSound() const;
    // What the sound up to endUs still takes in the file (HeldSound::room), not yet read included.
    HeldSound::Room soundRoom(int64_t endUs) const;
    // Once the size limit has stopped the reading: the sound up to the end of the pictures read, which a source
    // can store far behind them (a program stream, Ogg), is read on.
    int readSoundOn();
    // The sound held up to untilUs encoded and written; with `cut` the frame across untilUs cut there, and with
    // `last` the rest dropped and the encoder drained.
    int writeHeldSound(int64_t untilUs, bool cut, bool last);
    int writeSound(Lane& lane, AVPacket* packet);
    // Copied sound beside copied video under a size limit waits (CopiedSoundHold) until the pictures written reach
    // its time: whether it does, the room it takes up to endUs (on the range's timeline), and the sound held up to
    // there written, with `cut` the packet across it cut there and the rest dropped.
    bool holdsCopiedSound() const;
    // A copied sound packet held (beside copied pictures, or beside encoded ones where the sound is copied).
    int holdCopiedSound(Lane& lane, AVPacket* packet, AVRational timeBase);
    HeldSound::Room copiedSoundRoom(int64_t endUs) const;
    // Copied video: how far (on the range's timeline) the sound held can be written once a picture ending at
    // pictureEndUs is: never past where the file can end (INT64_MIN: nowhere yet).
    int64_t copiedSoundWritable(const Lane& lane, int64_t pictureEndUs) const;
    int writeCopiedSound(int64_t endUs, bool cut);
    // Sound without pictures under a size limit: where the packet just written ends on the source's timeline.
    void noteSoundWritten(const Lane& lane, const AVPacket& packet, AVRational timeBase);
    // Under a size limit: the further tracks' packets held, and the chapters, up to where the file ends.
    int endFurtherTracks();
    // The sound lane (decoded) that read packets in the range and kept nothing decoded from them, nothing written;
    // nullptr when none.
    const Lane* soundNotDecodedInRange() const;

    Lane* laneFor(int sourceStream);

    bool allDone() const;
    int64_t pendingBytes() const;
    void reportTime(int64_t timeUs);

    const ConvertSettings& _settings;
    Demuxer& _source;
    const std::vector<int64_t>& _bitRates;
    const std::atomic<bool>& _stop;
    std::atomic<int>& _progress;
    FilterGraphBuilder _builder;

    OutputPlan _plan;
    Muxer _muxer;
    SizeBudget _budget;
    std::vector<std::unique_ptr<Lane>> _lanes;
    // The further tracks (OutputPlan::further), copied over the range beside the lanes; under a size limit held
    // until the pictures are written up to them, and counted with the pictures (admits).
    FurtherTracks _further;
    int64_t _startUs = 0;
    int64_t _stopUs = INT64_MAX; // INT64_MAX: to the end
    int64_t _endUs = 0;          // where progress reaches 100
    bool _writing = true;        // false once the size budget refused a packet: nothing more is written
    bool _limitReached = false;
    int64_t _writtenVideoEndUs = 0;       // on the source's timeline
    int64_t _copiedVideoEndUs = 0;        // copied video: where the pictures written end, on the range's timeline
    int64_t _leadingSoundEndUs = 0;       // a file of sound before the first picture: where its sound ends
    int64_t _videoPhaseUs = 0;            // the first picture's start after the cut's start, taken out of the video
    bool _soundRefused = false;           // a sound packet did not fit: the file ends there
    int64_t _soundWrittenEndUs = 0;       // the end of the sound written, on the source's timeline (held sound, or
                                          // sound without pictures under a size limit)
    int64_t _videoReadEndUs = 0;          // the end of the video packets read so far, on the source's timeline
    std::vector<int64_t> _videoPtsReadOn; // video packets passed over while the sound was read on (stream ticks)
    int64_t _soundReadUs = 0;             // the start of the last sound packet read, on the source's timeline
    int64_t _soundReadEndUs = 0;          // the end of the sound packets read so far, on the source's timeline
    int _undecodableSound = -1;
    bool _pictureInRange = false; // a picture starting inside the cut was read
    bool _sourceEnded = false;    // the reading reached the end of the file's readable part
};

} // namespace mediacore
