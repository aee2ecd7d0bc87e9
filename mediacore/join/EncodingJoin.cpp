#include "EncodingJoin.h"

#include "JoinClipReader.h"
#include "JoinTimeline.h"
#include "base/ConvertSettings.h"
#include "base/EngineLog.h"
#include "base/JoinError.h"
#include "cut/OutputPlan.h"
#include "read/Demuxer.h"
#include "read/StreamRecords.h"
#include "stages/FilterGraphBuilder.h"
#include "stages/FrameCompositor.h"
#include "write/CodecCatalog.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace mediacore {

namespace {
// Sound is mixed and encoded in pieces of at most this many samples.
constexpr int kSoundChunk = 4096;
// The video time base of a join that keeps each picture's own time: fine enough for any source's picture times
// (90 kHz is the transport stream's clock), and one every container of such encoders stores or rescales.
constexpr AVRational kPictureTimeBase{1, 90000};

int64_t toUnits(int64_t us, AVRational unit) {
    return av_rescale_q_rnd(us, AV_TIME_BASE_Q, unit, static_cast<AVRounding>(AV_ROUND_NEAR_INF));
}

// The output plan a conversion of `clip` with `settings` would make.
int planFor(const JoinClip& clip, const ConvertSettings& settings, OutputPlan& plan, const std::atomic<bool>& stop) {
    Demuxer input;
    int rc = input.open(clip.path, &stop);
    if (rc < 0)
        return rc;
    return OutputPlan::make(settings, input, StreamRecords::bitRates(input), plan);
}
} // namespace

EncodingJoin::EncodingJoin(const JoinSettings& settings, const std::atomic<bool>& stop, std::atomic<double>& progress)
    : _settings(settings), _stop(stop), _progress(progress) {}

EncodingJoin::~EncodingJoin() = default;

int EncodingJoin::planOutput(const AVOutputFormat* format) {
    const auto& clips = _settings.clips;
    bool pictures = !CodecCatalog::isAudioOnly(_settings.outputPath) && format->video_codec != AV_CODEC_ID_NONE;
    auto withVideo = std::find_if(clips.begin(), clips.end(), [](const JoinClip& c) { return c.hasVideo; });
    auto withAudio = std::find_if(clips.begin(), clips.end(), [](const JoinClip& c) { return c.hasAudio; });
    _shape.video = pictures && withVideo != clips.end();
    _shape.audio = withAudio != clips.end();
    if (!_shape.video && !_shape.audio)
        return EngineLog::failure("join", kJoinNothingToWrite, "no stream the output can hold");

    ConvertSettings settings;
    settings.outputPath = _settings.outputPath;
    settings.videoCodec = _settings.videoCodec;
    settings.audioCodec = _settings.audioCodec;
    settings.videoBitrateKbps = _settings.videoBitrateKbps;
    settings.audioBitrateKbps = _settings.audioBitrateKbps;
    settings.fps = _settings.fps;
    settings.audioChannels = _settings.audioChannels;
    settings.audioSampleRate = _settings.audioSampleRate;
    int rc;
    if (_shape.video) {
        // The first clip's picture as it is shown: upright.
        Demuxer input;
        if ((rc = input.open(withVideo->path, &_stop)) < 0)
            return rc;
        const AVStream* stream = input.stream(input.firstVideoStream());
        int w = stream->codecpar->width, h = stream->codecpar->height;
        AVRational aspect = StreamRecords::pixelAspect(stream);
        if (StreamRecords::rotation(stream) % 180 == 90) {
            std::swap(w, h);
            aspect = av_inv_q(aspect);
        }
        ConvertSettings videoSettings = settings;
        videoSettings.width = _settings.width > 0 ? _settings.width : w;
        videoSettings.height = _settings.height > 0 ? _settings.height : h;
        OutputPlan plan;
        if ((rc = OutputPlan::make(videoSettings, input, StreamRecords::bitRates(input), plan)) < 0)
            return rc;
        _videoCodec = plan.video.encoder;
        _encoderPixelFormat = plan.video.pixelFormat;
        _videoForm = plan.video.form;
        _videoBitRate = plan.video.bitRate;
        _shape.width = plan.video.width;
        _shape.height = plan.video.height;
        // The first clip's pixels where the output has its frame size; a size the settings set has square ones.
        if (_settings.width <= 0 && _settings.height <= 0)
            _shape.sampleAspect = aspect;
        _shape.frameRate = plan.video.frameRate;
        _ownTimes = plan.video.keepsPictureTimes;
        _videoTimeBase = _ownTimes ? kPictureTimeBase : av_inv_q(_shape.frameRate);
        _shape.pixelFormat =
            FrameCompositor::composable(_encoderPixelFormat) ? _encoderPixelFormat : AV_PIX_FMT_YUV444P;
        _shape.colours = plan.video.colours;
    }
    if (_shape.audio) {
        ConvertSettings audioSettings = settings;
        audioSettings.videoCodec.clear();
        OutputPlan plan;
        if ((rc = planFor(*withAudio, audioSettings, plan, _stop)) < 0)
            return rc;
        _audioCodec = plan.audio.encoder;
        _encoderSampleFormat = plan.audio.sampleFormat;
        _audioBitRate = plan.audio.bitRate;
        _shape.sampleRate = plan.audio.sampleRate;
        _shape.channels = plan.audio.channels;
    }
    return 0;
}

int EncodingJoin::openOutput(const std::string& path, const AVOutputFormat* format) {
    int rc = _muxer.open(path, format, &_stop);
    if (rc < 0)
        return rc;
    ConvertSettings plain;
    FilterGraphBuilder builder(plain);
    if (_shape.video) {
        Encoder::Video video;
        video.codec = _videoCodec;
        video.width = _shape.width;
        video.height = _shape.height;
        video.pixelFormat = _encoderPixelFormat;
        video.timeBase = _videoTimeBase;
        video.frameRate = _shape.frameRate;
        video.sampleAspect = _shape.sampleAspect;
        video.bitRate = _videoBitRate;
        video.form = _videoForm;
        video.globalHeader = _muxer.needsGlobalHeader();
        video.inPresentationOrder = !_muxer.keepsPresentationTimes();
        if ((rc = _videoEncoder.open(video)) < 0)
            return rc;
        if ((_videoStream = _muxer.addStream(_videoEncoder.context(), _videoForm.codecTag)) < 0)
            return _videoStream;
        if ((rc = _muxer.stateHdr(_videoStream, _videoForm)) < 0)
            return rc;
        VideoFrameFormat working;
        working.width = _shape.width;
        working.height = _shape.height;
        working.pixelFormat = _shape.pixelFormat;
        working.sampleAspect = _shape.sampleAspect;
        working.timeBase = video.timeBase;
        working.frameRate = _shape.frameRate;
        // The clips' pictures come in the output's colours already.
        working.colorTransfer = transferOf(_shape.colours);
        VideoTarget target;
        target.pixelFormats = {_encoderPixelFormat};
        target.colours = _shape.colours;
        if ((rc = _videoOut.open(builder.video(working, target))) < 0)
            return rc;
    }
    if (_shape.audio) {
        Encoder::Audio audio;
        audio.codec = _audioCodec;
        audio.sampleRate = _shape.sampleRate;
        audio.sampleFormat = _encoderSampleFormat;
        audio.channels = _shape.channels;
        audio.bitRate = _audioBitRate;
        audio.globalHeader = _muxer.needsGlobalHeader();
        if ((rc = _audioEncoder.open(audio)) < 0)
            return rc;
        if ((_audioStream = _muxer.addStream(_audioEncoder.context())) < 0)
            return _audioStream;
        AudioFrameFormat working;
        working.sampleRate = _shape.sampleRate;
        working.sampleFormat = AV_SAMPLE_FMT_FLTP;
        working.channels = _shape.channels;
        working.timeBase = AVRational{1, _shape.sampleRate};
        AudioTarget target;
        target.sampleRate = _shape.sampleRate;
        target.channels = _shape.channels;
        target.sampleFormats = {_encoderSampleFormat};
        if ((rc = _audioOut.open(builder.audio(working, target))) < 0)
            return rc;
        if (_audioEncoder.frameSize() > 0)
            _audioOut.setFrameSize(static_cast<unsigned>(_audioEncoder.frameSize()));
    }
    return _muxer.writeHeader();
}

int EncodingJoin::clipLength(size_t clip, int64_t& lengthUs) {
    const JoinClip& c = _settings.clips[clip];
    lengthUs = c.lengthUs();
    _soundStartUs[clip] = c.startUs;
    if (!_shape.video || !c.hasVideo)
        return 0;
    JoinClipReader::PictureSpan span;
    if (int rc = JoinClipReader::pictureSpan(c, _stop, span); rc < 0 || !span.found)
        return rc;
    _pictureOriginUs[clip] = JoinClipReader::pictureOrigin(span.firstUs, _shape.frameRate);
    // A clip whose pictures run to its end lasts as many frames as it has pictures: its length in time, rounded to
    // frames, would repeat its last picture or lose it. Sound that runs on after the pictures keeps its length,
    // the last picture showing meanwhile. Pictures that keep their own times are counted at the clip's own rate:
    // at the output's, the first clip's, a 2 s clip after a slideshow of one picture every 10 s would last 10 s.
    const AVRational rate = _ownTimes && span.frameRate.num > 0 ? span.frameRate : _shape.frameRate;
    const int64_t frameUs = av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);
    const int64_t frames = JoinClipReader::slotAt(span.lastUs - _pictureOriginUs[clip], rate) + 1;
    int64_t picturesUs = av_rescale_q(frames, av_inv_q(rate), AV_TIME_BASE_Q);
    // A start inside a picture: the cut shows the next picture from the start on, and the ones after it fall in
    // the frames their times give counted from the start, where they start less than a frame in (slotAt()). Their
    // sound is the time they span in the source: on a frame grid each picture holds one frame, so the clip's sound
    // starts where its first picture does; pictures at their own times keep the start, the first one filling it,
    // and the last one ends that much later. The silence that stood in for the difference, and the source's sound
    // it pushed out at the clip's end, were neither in the source.
    const int64_t slackUs = std::min<int64_t>(1000, frameUs / 4); // as slotAt()'s
    const int64_t leadUs = span.leadUs + slackUs < frameUs ? span.leadUs : 0;
    // Whether the pictures run to the clip's end is told by their frames alone, the lead left out: a last picture
    // that the range's stop cuts into is counted by the range's length.
    const bool runToTheEnd = lengthUs - _pictureOriginUs[clip] - picturesUs < frameUs;
    if (_ownTimes) {
        picturesUs += leadUs;
    } else {
        _soundStartUs[clip] += leadUs;
        lengthUs -= leadUs;
    }
    // A frame longer than the clip (an MP4 whose time delta says a picture every 46 hours) counts nothing.
    if (runToTheEnd && frameUs <= lengthUs)
        lengthUs = picturesUs;
    return 0;
}

int EncodingJoin::layOut() {
    std::vector<JoinTimeline::Entry> entries;
    _pictureOriginUs.assign(_settings.clips.size(), 0);
    _soundStartUs.assign(_settings.clips.size(), 0);
    for (size_t i = 0; i < _settings.clips.size(); ++i) {
        const JoinClip& clip = _settings.clips[i];
        int64_t lengthUs = 0;
        if (int rc = clipLength(i, lengthUs); rc < 0)
            return rc;
        entries.push_back({lengthUs, clip.transition != JoinClip::kNone ? clip.transitionUs : 0});
    }
    JoinTimeline timeline(entries);
    const AVRational frame = av_inv_q(_shape.frameRate);
    const AVRational sample{1, _shape.sampleRate};
    for (size_t i = 0; i < timeline.placements().size(); ++i) {
        const JoinTimeline::Placement& p = timeline.placements()[i];
        // A range's sound spans its place on the output: past its stop where its last picture runs on. A whole
        // file's plays to its end.
        _soundStopUs.push_back(_settings.clips[i].wholeFile ? INT64_MAX : _soundStartUs[i] + p.lengthUs);
        _startUs.push_back(p.startUs);
        _endUs.push_back(p.endUs());
        _transitionUs.push_back(p.transitionUs);
        _firstFrame.push_back(toUnits(p.startUs, frame));
        _endFrame.push_back(toUnits(p.endUs(), frame));
        _firstSample.push_back(toUnits(p.startUs, sample));
        _endSample.push_back(toUnits(p.endUs(), sample));
    }
    _totalFrames = _shape.video ? _endFrame.back() : 0;
    _totalSamples = _shape.audio ? _endSample.back() : 0;
    _readers.resize(_settings.clips.size());
    return 0;
}

int EncodingJoin::run(const std::string& path, const AVOutputFormat* format) {
    int rc = planOutput(format);
    if (rc < 0)
        return rc;
    if ((rc = openOutput(path, format)) < 0)
        return rc;
    if ((rc = layOut()) < 0)
        return rc;
    if (_shape.video && _ownTimes) {
        if ((rc = writeOwnTimes()) < 0)
            return rc;
    } else if (_shape.video) {
        for (int64_t frame = 0; frame < _totalFrames; ++frame) {
            if (_stop.load(std::memory_order_relaxed))
                return AVERROR_EXIT;
            if ((rc = writePicture(frame)) < 0)
                return rc;
            // The sound up to the end of this picture, so the muxer interleaves without holding much back.
            if (_shape.audio && (rc = writeSound(av_rescale_q(frame + 1, av_inv_q(_shape.frameRate),
                                                              AVRational{1, _shape.sampleRate}))) < 0)
                return rc;
            releasePassedReaders();
            _progress.store(std::min(99.9, 100.0 * static_cast<double>(frame + 1) / static_cast<double>(_totalFrames)));
        }
    }
    while (_shape.audio && _samplesWritten < _totalSamples) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        if ((rc = writeSound(_samplesWritten + kSoundChunk)) < 0)
            return rc;
        releasePassedReaders();
        if (!_shape.video)
            _progress.store(std::min(99.9, 100.0 * static_cast<double>(_samplesWritten) / _totalSamples));
    }
    return finish();
}

int EncodingJoin::readerFor(size_t clip, JoinClipReader*& reader) {
    if (!_readers[clip]) {
        auto opened = std::make_unique<JoinClipReader>(_settings.clips[clip], _shape, _stop, _pictureOriginUs[clip]);
        opened->setSoundRange(_soundStartUs[clip], _soundStopUs[clip]);
        if (int rc = opened->open(); rc < 0)
            return rc;
        _readers[clip] = std::move(opened);
    }
    reader = _readers[clip].get();
    return 0;
}

void EncodingJoin::releasePassedReaders() {
    size_t passed = std::min(_shape.video ? _videoClip : _readers.size(), _shape.audio ? _audioClip : _readers.size());
    for (size_t i = 0; i < passed && i < _readers.size(); ++i)
        _readers[i].reset();
}

FramePtr EncodingJoin::fullSize(FramePtr picture) {
    if (!picture) {
        // Clips without pictures show one shared black picture, never written to.
        if (!_black)
            _black = FrameCompositor::black(_shape.width, _shape.height, _shape.pixelFormat);
        return FramePtr(_black ? av_frame_clone(_black.get()) : nullptr);
    }
    if (picture->width == _shape.width && picture->height == _shape.height)
        return picture;
    return FrameCompositor::centred(picture.get(), _shape.width, _shape.height);
}

int EncodingJoin::writePicture(int64_t frame) {
    const size_t last = _settings.clips.size() - 1;
    while (_videoClip < last && frame >= _endFrame[_videoClip])
        ++_videoClip;
    JoinClipReader* reader = nullptr;
    FramePtr picture;
    bool again = false, early = false;
    int rc = readerFor(_videoClip, reader);
    if (rc < 0 || (rc = reader->nextPicture(picture, &again, _videoClip == 0 ? &early : nullptr)) < 0)
        return rc;
    const size_t next = _videoClip + 1;
    const bool transition = next <= last && frame >= _firstFrame[next];
    // Before the first clip's first picture is due the output shows none yet, as the source does: its sound leads (a
    // B-picture decoder's delay in an AVI, video that starts late), and the picture keeps its place after it.
    if (early && !transition && _settings.fps <= 0)
        return 0;
    // Without a frame rate asked for, a frame in which no picture starts is left out (the picture before stays on
    // screen, as the source plays it) rather than filled with that picture again: each picture is written once, in
    // the frame its start falls in, and a sparse clip stays sparse.
    if (again && !transition && _settings.fps <= 0)
        return 0;
    if (transition) {
        FramePtr incoming;
        if ((rc = readerFor(next, reader)) < 0 || (rc = reader->nextPicture(incoming)) < 0)
            return rc;
        const double span = static_cast<double>(_endFrame[_videoClip] - _firstFrame[next]);
        const double progress = (static_cast<double>(frame - _firstFrame[next]) + 0.5) / span;
        picture = composed(_videoClip, std::move(picture), std::move(incoming), progress);
    } else {
        picture = fullSize(std::move(picture));
    }
    return encodePicture(std::move(picture), frame);
}

FramePtr EncodingJoin::composed(size_t clip, FramePtr outgoing, FramePtr incoming, double progress) {
    outgoing = fullSize(std::move(outgoing));
    incoming = fullSize(std::move(incoming));
    if (!outgoing || !incoming)
        return outgoing;
    return FrameCompositor::transition(outgoing.get(), incoming.get(), _settings.clips[clip].transition, progress);
}

int EncodingJoin::writeOwnTimes() {
    const size_t count = _settings.clips.size();
    for (size_t clip = 0; clip < count; ++clip) {
        _videoClip = clip;
        // The clip's own part lies between the transitions that overlap it with its neighbours.
        const bool out = clip + 1 < count && _transitionUs[clip] > 0;
        const int64_t fromUs = clip > 0 && _transitionUs[clip - 1] > 0 ? _endUs[clip - 1] : _startUs[clip];
        const int64_t toUs = out ? _startUs[clip + 1] : _endUs[clip];
        if (int rc = writeOwnPart(clip, fromUs, toUs, out); rc < 0)
            return rc;
        if (out) {
            if (int rc = writeTransition(clip); rc < 0)
                return rc;
        }
    }
    // The last picture lasts to the end of the join.
    if (_lastPts != AV_NOPTS_VALUE)
        _pictureDurations[_lastPts] = std::max<int64_t>(1, toUnits(_endUs.back(), _videoTimeBase) - _lastPts);
    return 0;
}

int EncodingJoin::writeOwnPart(size_t clip, int64_t fromUs, int64_t toUs, bool transitionAfter) {
    JoinClipReader* reader = nullptr;
    int rc = readerFor(clip, reader);
    if (rc < 0)
        return rc;
    const int64_t totalUs = _endUs.back();
    bool any = false;
    FramePtr onScreen; // a picture that started during the transition before: on screen at fromUs
    while (true) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        FramePtr picture;
        int64_t sinceOriginUs = 0;
        if ((rc = reader->nextOwnPicture(picture, sinceOriginUs)) < 0)
            return rc;
        if (!picture)
            break;
        const int64_t atUs = _startUs[clip] + sinceOriginUs;
        if (atUs >= toUs) {
            // Shown in the transition after. Past the clip's measured end it would land among the next clip's
            // pictures: it is not the clip's.
            if (transitionAfter) {
                reader->putBack(std::move(picture));
                break;
            }
            continue;
        }
        if (atUs < fromUs) {
            onScreen = std::move(picture);
            continue;
        }
        if (onScreen && atUs > fromUs && (rc = writeAt(fullSize(std::move(onScreen)), fromUs)) < 0)
            return rc;
        onScreen.reset();
        any = true;
        if ((rc = writeAt(fullSize(std::move(picture)), atUs)) < 0)
            return rc;
        releasePassedReaders();
        _progress.store(std::min(99.9, 100.0 * static_cast<double>(atUs) / static_cast<double>(totalUs)));
    }
    if (onScreen && fromUs < toUs) {
        any = true;
        if ((rc = writeAt(fullSize(std::move(onScreen)), fromUs)) < 0)
            return rc;
    }
    // A clip without pictures shows black for its part, a frame of the output's rate at a time.
    const int64_t frameUs = av_rescale_q(1, av_inv_q(_shape.frameRate), AV_TIME_BASE_Q);
    for (int64_t atUs = fromUs; !any && atUs < toUs; atUs += frameUs) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        if ((rc = writeAt(fullSize(nullptr), atUs)) < 0)
            return rc;
    }
    return 0;
}

int EncodingJoin::writeTransition(size_t clip) {
    // One composed picture a frame of the output's rate, on the output's grid, while both clips play.
    const size_t next = clip + 1;
    const AVRational frame = av_inv_q(_shape.frameRate);
    const double spanUs = static_cast<double>(_endUs[clip] - _startUs[next]);
    const int64_t frameUs = av_rescale_q(1, frame, AV_TIME_BASE_Q);
    int64_t index = av_rescale_q_rnd(_startUs[next], AV_TIME_BASE_Q, frame, AV_ROUND_UP);
    for (int64_t atUs = av_rescale_q(index, frame, AV_TIME_BASE_Q); atUs < _endUs[clip];
         atUs = av_rescale_q(++index, frame, AV_TIME_BASE_Q)) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        JoinClipReader* reader = nullptr;
        FramePtr outgoing, incoming;
        int rc = readerFor(clip, reader);
        if (rc < 0 || (rc = reader->pictureAt(atUs - _startUs[clip], outgoing)) < 0)
            return rc;
        if ((rc = readerFor(next, reader)) < 0 || (rc = reader->pictureAt(atUs - _startUs[next], incoming)) < 0)
            return rc;
        const double progress = (static_cast<double>(atUs - _startUs[next]) + frameUs / 2.0) / spanUs;
        if ((rc = writeAt(composed(clip, std::move(outgoing), std::move(incoming), progress), atUs)) < 0)
            return rc;
    }
    return 0;
}

int EncodingJoin::writeAt(FramePtr picture, int64_t atUs) {
    int64_t pts = toUnits(atUs, _videoTimeBase);
    // Times must rise: a picture rounded onto the one before it goes a tick later.
    if (_lastPts != AV_NOPTS_VALUE) {
        pts = std::max(pts, _lastPts + 1);
        _pictureDurations[_lastPts] = pts - _lastPts;
    }
    _lastPts = pts;
    // The sound up to this picture, so the muxer interleaves without holding much back.
    if (_shape.audio) {
        if (int rc = writeSound(toUnits(atUs, AVRational{1, _shape.sampleRate})); rc < 0)
            return rc;
    }
    return encodePicture(std::move(picture), pts);
}

int EncodingJoin::encodePicture(FramePtr picture, int64_t pts) {
    if (!picture)
        return EngineLog::failure("compose picture", AVERROR(ENOMEM));
    picture->pts = pts;
    picture->sample_aspect_ratio = _shape.sampleAspect;
    return encode(_videoEncoder, _videoOut, picture.get(), _videoStream);
}

int EncodingJoin::writeSound(int64_t upToSample) {
    upToSample = std::min(upToSample, _totalSamples);
    const size_t last = _settings.clips.size() - 1;
    const int channels = _shape.channels;
    std::vector<float> incoming(static_cast<size_t>(kSoundChunk) * channels);
    std::vector<float*> incomingPlanes(channels);
    for (int c = 0; c < channels; ++c)
        incomingPlanes[c] = incoming.data() + static_cast<size_t>(c) * kSoundChunk;

    while (_samplesWritten < upToSample) {
        while (_audioClip < last && _samplesWritten >= _endSample[_audioClip])
            ++_audioClip;
        const size_t next = _audioClip + 1;
        const bool mixing = next <= last && _samplesWritten >= _firstSample[next];
        // A piece that stays on one side of every boundary.
        int64_t end = std::min(upToSample, _endSample[_audioClip]);
        if (!mixing && next <= last)
            end = std::min(end, _firstSample[next]);
        if (_audioClip == last)
            end = upToSample;
        const int count = static_cast<int>(std::min<int64_t>(end - _samplesWritten, kSoundChunk));
        if (count <= 0)
            return EngineLog::failure("join sound", AVERROR_BUG,
                                      "no progress at sample " + std::to_string(_samplesWritten));

        FramePtr frame = makeFrame();
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = _shape.sampleRate;
        av_channel_layout_default(&frame->ch_layout, channels);
        frame->nb_samples = count;
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return EngineLog::failure("allocate sound", AVERROR(ENOMEM));
        float* const* planes = reinterpret_cast<float* const*>(frame->extended_data);
        JoinClipReader* reader = nullptr;
        int rc = readerFor(_audioClip, reader);
        if (rc < 0 || (rc = reader->readSound(planes, count)) < 0)
            return rc;
        if (mixing) {
            if ((rc = readerFor(next, reader)) < 0 || (rc = reader->readSound(incomingPlanes.data(), count)) < 0)
                return rc;
            const double span = static_cast<double>(_endSample[_audioClip] - _firstSample[next]);
            const double progress = (static_cast<double>(_samplesWritten - _firstSample[next]) + 0.5) / span;
            FrameCompositor::crossfade(planes, planes, incomingPlanes.data(), channels, count, progress, 1.0 / span);
        }
        frame->pts = _samplesWritten;
        _samplesWritten += count;
        if ((rc = encode(_audioEncoder, _audioOut, frame.get(), _audioStream)) < 0)
            return rc;
    }
    return 0;
}

int EncodingJoin::encode(Encoder& encoder, FilterGraph& graph, AVFrame* frame, int stream) {
    int rc = graph.push(frame);
    if (rc < 0)
        return EngineLog::failure("filter", rc, "join output");
    FramePtr out = makeFrame();
    AVRational timeBase = av_buffersink_get_time_base(graph.sink());
    while ((rc = graph.pull(out.get())) >= 0) {
        rc = encoder.push(out.get(), timeBase);
        av_frame_unref(out.get());
        if (rc < 0)
            return EngineLog::failure("encode", rc, "join output");
        if ((rc = drainEncoder(encoder, stream)) < 0)
            return rc;
    }
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
        return EngineLog::failure("filter", rc, "join output");
    return 0;
}

int EncodingJoin::drainEncoder(Encoder& encoder, int stream) {
    PacketPtr packet = makePacket();
    int rc;
    while ((rc = encoder.pull(packet.get())) >= 0) {
        if (_ownTimes && stream == _videoStream) {
            giveKnownDuration(packet.get());
            std::swap(packet, _heldPicture);
            if (!packet) {
                packet = makePacket();
                continue;
            }
        }
        if ((rc = _muxer.write(packet.get(), stream, encoder.context()->time_base)) < 0)
            return rc;
        av_packet_unref(packet.get());
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? 0 : EngineLog::failure("encode", rc, "join output");
}

void EncodingJoin::giveKnownDuration(AVPacket* packet) {
    if (packet->duration > 0)
        return;
    if (const auto known = _pictureDurations.find(packet->pts); known != _pictureDurations.end()) {
        packet->duration = known->second;
        _pictureDurations.erase(known);
    }
}

int EncodingJoin::writeHeldPicture() {
    if (!_heldPicture)
        return 0;
    // The last picture's length is known only once the last picture has gone in: its packet may have left the
    // encoder before that.
    giveKnownDuration(_heldPicture.get());
    const AVRational timeBase = _videoEncoder.context()->time_base;
    // In the MP4 family a picture's stored length is the step to the next packet in decoding order, and the
    // pictures end where the packet last in that order ends. With reordered pictures that packet is not the last one
    // shown: a frame long, it ended the pictures a frame after the last one started, however long that one is held
    // (4.04 s of pictures under 8 s of sound). It is made to end, by its own time, where the join ends.
    if (CodecCatalog::timesByDecodingOrder(_muxer.format()) && _heldPicture->pts != AV_NOPTS_VALUE)
        _heldPicture->duration = std::max(_heldPicture->duration, toUnits(_endUs.back(), timeBase) - _heldPicture->pts);
    PacketPtr last = std::move(_heldPicture);
    return _muxer.write(last.get(), _videoStream, timeBase);
}

int EncodingJoin::finish() {
    _readers.clear();
    struct Stream {
        bool present;
        Encoder& encoder;
        FilterGraph& graph;
        int index;
    };
    for (Stream s : {Stream{_shape.video, _videoEncoder, _videoOut, _videoStream},
                     Stream{_shape.audio, _audioEncoder, _audioOut, _audioStream}}) {
        if (!s.present)
            continue;
        if (int rc = encode(s.encoder, s.graph, nullptr, s.index); rc < 0)
            return rc;
        if (int rc = s.encoder.push(nullptr, AVRational{1, 1}); rc < 0 && rc != AVERROR_EOF)
            return EngineLog::failure("flush encoder", rc, "join output");
        if (int rc = drainEncoder(s.encoder, s.index); rc < 0)
            return rc;
    }
    if (int rc = writeHeldPicture(); rc < 0)
        return rc;
    // Frames at the end in which no picture starts are left out, the last picture staying on screen (a range inside
    // a camera's gap, with its sound): they are the video's still. AVI states a stream's length by its chunks: there
    // empty chunks reach the join's end, where the picture would otherwise end the video a frame after it started.
    if (_shape.video && !_ownTimes)
        if (int rc = _muxer.lastUntil(_videoStream, _totalFrames, _videoEncoder.context()->time_base); rc < 0)
            return rc;
    _progress.store(99.9);
    return _muxer.finish();
}

} // namespace mediacore
