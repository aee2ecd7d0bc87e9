#pragma once

#include "JoinOutputShape.h"
#include "JoinSettings.h"
#include "stages/FilterGraph.h"
#include "write/Encoder.h"
#include "write/Muxer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct AVOutputFormat;

namespace mediacore {

class JoinClipReader;

// The re-encoding join: each clip is decoded and brought to the output's shape (JoinClipReader), the clips are
// laid end to end on the output's timeline (JoinTimeline), transitions mix the overlapping ends of neighbours
// (FrameCompositor), and the result is encoded and written.
//
// The output's shape is the first clip's unless the settings say otherwise: its upright frame size and frame rate
// (of the first clip with pictures) and its sample rate and channels (of the first clip with sound), with the
// codecs chosen as a conversion chooses them (OutputPlan). Sound is counted in samples from the clip boundaries.
// Where no frame rate is asked and the encoder and container take any picture times (as a conversion keeps them),
// each picture is written once at its own time: the clip's place on the output plus the picture's time since the
// clip's picture origin. A variable rate stays variable, and video that starts late starts late in the output, its
// lead-in sound only. A transition, which composes two clips' pictures, writes one picture a frame of the output's
// rate while it lasts. Otherwise pictures are counted in output frames, one picture per frame, from the same clip
// boundaries as the sound, so picture and sound stay in step across any number of clips. At most two clips are
// open at a time: the one playing and, during a transition, the next.
class EncodingJoin {
public:
    EncodingJoin(const JoinSettings& settings, const std::atomic<bool>& stop, std::atomic<double>& progress);
    ~EncodingJoin();

    // Writes the join into `path` (which the caller owns and removes on failure) as `format`. 0, AVERROR_EXIT
    // when stopped, or another negative code (logged).
    int run(const std::string& path, const AVOutputFormat* format);

    const JoinOutputShape& shape() const { return _shape; }

private:
    int planOutput(const AVOutputFormat* format);
    int openOutput(const std::string& path, const AVOutputFormat* format);
    int layOut();
    int clipLength(size_t clip, int64_t& lengthUs);
    int writePicture(int64_t frame);
    int writeOwnTimes();
    int writeOwnPart(size_t clip, int64_t fromUs, int64_t toUs, bool transitionAfter);
    int writeTransition(size_t clip);
    FramePtr composed(size_t clip, FramePtr outgoing, FramePtr incoming, double progress);
    int writeAt(FramePtr picture, int64_t atUs);
    int encodePicture(FramePtr picture, int64_t pts);
    int writeSound(int64_t upToSample);
    int encode(Encoder& encoder, FilterGraph& graph, AVFrame* frame, int stream);
    int drainEncoder(Encoder& encoder, int stream);
    void giveKnownDuration(AVPacket* packet);
    int writeHeldPicture();
    int finish();
    int readerFor(size_t clip, JoinClipReader*& reader);
    void releasePassedReaders();
    FramePtr fullSize(FramePtr picture);

    const JoinSettings& _settings;
    const std::atomic<bool>& _stop;
    std::atomic<double>& _progress;

    JoinOutputShape _shape;
    const AVCodec* _videoCodec = nullptr;
    const AVCodec* _audioCodec = nullptr;
    AVPixelFormat _encoderPixelFormat = AV_PIX_FMT_NONE;
    PictureForm _videoForm; // the first clip's, where the join keeps its codec
    AVSampleFormat _encoderSampleFormat = AV_SAMPLE_FMT_NONE;
    int64_t _videoBitRate = 0;
    int64_t _audioBitRate = 0;
    bool _ownTimes = false;           // each picture keeps its own time (see the class comment)
    AVRational _videoTimeBase{1, 25}; // the video encoder's: 1 / rate, or fine enough for any picture's time

    Muxer _muxer;
    Encoder _videoEncoder;
    Encoder _audioEncoder;
    FilterGraph _videoOut; // working pixel format -> the encoder's
    FilterGraph _audioOut; // planar float -> the encoder's sample format, in the encoder's frame size
    int _videoStream = -1;
    int _audioStream = -1;

    // Clip i covers output frames [_firstFrame[i], _endFrame[i]) and samples [_firstSample[i], _endSample[i]);
    // neighbours overlap where a transition joins them.
    std::vector<int64_t> _firstFrame, _endFrame, _firstSample, _endSample;
    std::vector<int64_t> _startUs, _endUs; // each clip's place on the output, in µs
    std::vector<int64_t> _transitionUs;    // each clip's overlap with the next, in µs
    std::vector<int64_t> _pictureOriginUs; // each clip's (JoinClipReader::pictureOrigin)
    // The part of each clip's file whose sound it plays (JoinClipReader::setSoundRange): the time its pictures span.
    std::vector<int64_t> _soundStartUs, _soundStopUs;
    int64_t _totalFrames = 0;
    int64_t _totalSamples = 0;

    FramePtr _black;
    std::vector<std::unique_ptr<JoinClipReader>> _readers;
    size_t _videoClip = 0; // the clip whose pictures are being written (the earlier one during a transition)
    size_t _audioClip = 0;
    int64_t _samplesWritten = 0;
    // Pictures at their own times: the last one's time, and each one's length (to the next picture's time) by its
    // time, for its packet, which the encoder leaves without one. Ticks of _videoTimeBase.
    int64_t _lastPts = AV_NOPTS_VALUE;
    std::map<int64_t, int64_t> _pictureDurations;
    // The picture packet last in decoding order so far: it is written when the next one comes, or at the end with
    // a length that reaches the join's end.
    PacketPtr _heldPicture;
};

} // namespace mediacore
