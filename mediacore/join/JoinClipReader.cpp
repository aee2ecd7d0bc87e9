#include "JoinClipReader.h"

#include "SoundSampleClock.h"

#include "base/ConvertSettings.h"
#include "base/EngineLog.h"
#include "cut/ExactCut.h"
#include "read/DecodableSeek.h"
#include "read/Decoder.h"
#include "read/Demuxer.h"
#include "read/PictureRange.h"
#include "read/StreamRecords.h"
#include "stages/FilterGraph.h"
#include "stages/FilterGraphBuilder.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>

namespace mediacore {

// One stream of the clip, from its own demuxer to the graph that brings it to the output's shape.
struct JoinClipReader::Lane {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    Demuxer input;
    int stream = -1;
    Decoder decoder;
    ExactCut cut;
    SoundSampleClock clock;    // sound: its packets' times to the sample
    AVRational timeBase{1, 1}; // of the packets decoded: the stream's, or the sound's clock's
    ConvertSettings edits;     // the clip's own edits for the graph builder: only its volume
    FilterGraph graph;
    int graphWidth = 0; // what the graph was built for
    int graphHeight = 0;
    int graphFormat = -1;
    int graphRate = 0; // sound
    int graphChannels = 0;
    int64_t startTicks = 0;
    bool inputEnded = false; // the graph has been told the input ended
    bool ended = false;      // and has given its last frame
};

void JoinClipReader::FifoDeleter::operator()(AVAudioFifo* fifo) const {
    av_audio_fifo_free(fifo);
}

namespace {
uint64_t channelMask(const AVChannelLayout& layout) {
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}

int evenDown(int value) {
    return std::max(2, value & ~1);
}
} // namespace

JoinClipReader::JoinClipReader(const JoinClip& clip, const JoinOutputShape& shape, const std::atomic<bool>& stop,
                               int64_t pictureOriginUs)
    : _clip(clip), _shape(shape), _stop(stop), _pictureOriginUs(pictureOriginUs), _soundStartUs(clip.startUs),
      _soundStopUs(clip.wholeFile ? INT64_MAX : clip.stopUs) {}

void JoinClipReader::setSoundRange(int64_t startUs, int64_t stopUs) {
    _soundStartUs = startUs;
    _soundStopUs = stopUs;
}

JoinClipReader::~JoinClipReader() = default;

std::pair<int, int> JoinClipReader::fittedSize(int width, int height, AVRational sampleAspect, int rotation,
                                               int boxWidth, int boxHeight, AVRational boxAspect) {
    double aspect = sampleAspect.num > 0 && sampleAspect.den > 0 ? av_q2d(sampleAspect) : 1.0;
    if (StreamRecords::normaliseAngle(rotation) % 180 == 90) {
        std::swap(width, height);
        aspect = 1.0 / aspect;
    }
    // Widths in the box's pixels: a picture shown `shownWidth` box pixels wide has the shape it is shown with.
    const double box = boxAspect.num > 0 && boxAspect.den > 0 ? av_q2d(boxAspect) : 1.0;
    double shownWidth = width * aspect / box;
    double scale = std::min(boxWidth / shownWidth, static_cast<double>(boxHeight) / height);
    int w = static_cast<int>(std::lround(shownWidth * scale));
    int h = static_cast<int>(std::lround(height * scale));
    // Within two pixels of the box is the box: no hairline bars from rounding.
    if (boxWidth - w <= 2)
        w = boxWidth;
    if (boxHeight - h <= 2)
        h = boxHeight;
    return {std::min(boxWidth, evenDown(w)), std::min(boxHeight, evenDown(h))};
}

int JoinClipReader::open() {
    Demuxer probe;
    int rc = probe.open(_clip.path, &_stop);
    if (rc < 0)
        return rc;
    if (_shape.video && probe.firstVideoStream() >= 0) {
        _video = std::make_unique<Lane>();
        _video->type = AVMEDIA_TYPE_VIDEO;
        if ((rc = openLane(*_video, probe.firstVideoStream())) < 0)
            return rc;
    }
    if (_shape.audio) {
        _sound.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, _shape.channels, 4096));
        if (!_sound)
            return EngineLog::failure("allocate sound buffer", AVERROR(ENOMEM));
        if (probe.firstAudioStream() >= 0) {
            _audio = std::make_unique<Lane>();
            _audio->type = AVMEDIA_TYPE_AUDIO;
            _audio->edits.mainAudioVolume = _clip.volume;
            if ((rc = openLane(*_audio, probe.firstAudioStream())) < 0)
                return rc;
        }
    }
    return 0;
}

int JoinClipReader::openLane(Lane& lane, int streamIndex) {
    int rc = lane.input.open(_clip.path, &_stop);
    if (rc < 0)
        return rc;
    lane.stream = streamIndex;
    AVFormatContext* context = lane.input.context();
    // Each lane reads the packets of every picture and sound stream, though it decodes only its own: the demuxer
    // takes out spans in which no stream has anything, and both lanes must see the same spans to stay in step.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        const bool media =
            (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) ||
            (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !lane.input.soundUnreadable(static_cast<int>(i)));
        context->streams[i]->discard = static_cast<int>(i) == streamIndex || media ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* stream = lane.input.stream(streamIndex);
    const bool video = lane.type == AVMEDIA_TYPE_VIDEO;
    int64_t stopTicks = INT64_MAX;
    if (video) {
        lane.startTicks = PictureRange::edgeTicks(lane.input, streamIndex, _clip.startUs);
        if (!_clip.wholeFile)
            stopTicks = PictureRange::edgeTicks(lane.input, streamIndex, _clip.stopUs);
    } else {
        lane.clock = SoundSampleClock(stream);
        const auto ticks = [&](int64_t us) {
            return av_rescale_q(us + lane.input.originUs(), AV_TIME_BASE_Q, lane.clock.timeBase());
        };
        lane.startTicks = ticks(_soundStartUs);
        if (_soundStopUs != INT64_MAX)
            stopTicks = ticks(_soundStopUs);
    }
    lane.timeBase = video ? stream->time_base : lane.clock.timeBase();
    lane.cut = ExactCut(lane.timeBase, lane.startTicks, stopTicks);
    if ((rc = video ? lane.decoder.open(stream) : lane.decoder.open(stream->codecpar, lane.timeBase)) < 0)
        return rc;
    if (!_clip.wholeFile)
        lane.input.setRangeEnd(_clip.stopUs);
    if (_clip.startUs > 0 && video)
        return DecodableSeek::seek(lane.input, streamIndex, _clip.startUs);
    if (_soundStartUs > 0 && !video)
        return DecodableSeek::seek(lane.input, -1, _soundStartUs, nullptr, streamIndex);
    return 0;
}

int JoinClipReader::buildGraph(Lane& lane, const AVFrame* first) {
    const AVStream* stream = lane.input.stream(lane.stream);
    FilterGraphBuilder builder(lane.edits);
    int rc;
    if (lane.type == AVMEDIA_TYPE_VIDEO) {
        VideoFrameFormat format;
        format.width = first->width;
        format.height = first->height;
        format.pixelFormat = static_cast<AVPixelFormat>(first->format);
        format.timeBase = stream->time_base;
        format.sampleAspect = first->sample_aspect_ratio;
        format.frameRate = stream->avg_frame_rate;
        format.rotation = StreamRecords::rotation(stream);
        format.mirrored = StreamRecords::mirrored(stream);
        format.takeColours(*first, stream->codecpar);
        VideoTarget target;
        auto [w, h] = fittedSize(first->width, first->height, first->sample_aspect_ratio, format.rotation, _shape.width,
                                 _shape.height, _shape.sampleAspect);
        target.width = w;
        target.height = h;
        target.pixelFormats = {_shape.pixelFormat};
        target.applyStreamRotation = true;
        target.colours = _shape.colours;
        rc = lane.graph.open(builder.video(format, target));
        lane.graphWidth = first->width;
        lane.graphHeight = first->height;
        lane.graphFormat = first->format;
        if (rc >= 0)
            _pictureTimeBase = av_buffersink_get_time_base(lane.graph.sink());
    } else {
        AudioFrameFormat format;
        format.sampleRate = first->sample_rate;
        format.sampleFormat = static_cast<AVSampleFormat>(first->format);
        format.channels = first->ch_layout.nb_channels;
        format.channelMask = channelMask(first->ch_layout);
        format.timeBase = lane.timeBase;
        AudioTarget target;
        target.sampleRate = _shape.sampleRate;
        target.channels = _shape.channels;
        target.sampleFormats = {AV_SAMPLE_FMT_FLTP};
        rc = lane.graph.open(builder.audio(format, target));
        lane.graphFormat = first->format;
        lane.graphRate = first->sample_rate;
        lane.graphChannels = first->ch_layout.nb_channels;
    }
    return rc;
}

int JoinClipReader::pump(Lane& lane) {
    PacketPtr packet = makePacket();
    while (!lane.ended) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        if (!lane.inputEnded) {
            int rc = lane.input.read(packet.get());
            if (rc == AVERROR_EXIT)
                return rc;
            if (rc < 0) {
                // A damaged or truncated file ends where its readable part ends, as it plays; a failed read fails.
                if (!Demuxer::endsReading(rc))
                    return rc;
                if (rc != AVERROR_EOF)
                    EngineLog::failure("read clip (joining what was read)", rc, _clip.path);
                lane.decoder.push(nullptr);
                if ((rc = decodePacket(lane, nullptr)) < 0)
                    return rc;
                if ((rc = endInput(lane)) < 0)
                    return rc;
            } else {
                if (packet->stream_index == lane.stream) {
                    lane.clock.place(packet.get());
                    rc = decodePacket(lane, packet.get());
                }
                av_packet_unref(packet.get());
                if (rc < 0)
                    return rc;
            }
        }
        auto held = [&] {
            return lane.type == AVMEDIA_TYPE_VIDEO ? static_cast<int64_t>(_pictures.size())
                                                   : static_cast<int64_t>(av_audio_fifo_size(_sound.get()));
        };
        const int64_t before = held();
        if (int rc = pullGraph(lane); rc < 0)
            return rc;
        if (held() > before || _silenceDue > 0)
            return 0;
    }
    return 0;
}

int JoinClipReader::decodePacket(Lane& lane, const AVPacket* packet) {
    if (packet) {
        int rc = lane.decoder.push(packet);
        if (rc < 0 && rc != AVERROR(EAGAIN))
            return EngineLog::failure("decode", rc, _clip.path);
    }
    FramePtr frame = makeFrame();
    int rc;
    while (!lane.inputEnded && (rc = lane.decoder.pull(frame.get())) >= 0) {
        if ((rc = acceptFrame(lane, std::move(frame))) < 0)
            return rc;
        frame = makeFrame();
    }
    if (!packet && lane.type == AVMEDIA_TYPE_VIDEO && !lane.inputEnded) {
        std::vector<FramePtr> held;
        lane.cut.flushVideo(held);
        for (FramePtr& f : held)
            if ((rc = acceptFrame(lane, std::move(f))) < 0)
                return rc;
    }
    return 0;
}

int JoinClipReader::acceptFrame(Lane& lane, FramePtr frame) {
    std::vector<FramePtr> kept;
    if (frame->format >= 0 && frame->pts != AV_NOPTS_VALUE) {
        if (lane.type == AVMEDIA_TYPE_VIDEO)
            lane.cut.pushVideo(std::move(frame), kept);
        else if (FramePtr part = lane.cut.cutAudio(std::move(frame)))
            kept.push_back(std::move(part));
    } else if (frame->format >= 0 && frame->pts == AV_NOPTS_VALUE) {
        kept.push_back(std::move(frame));
    }
    for (FramePtr& f : kept) {
        bool changed =
            lane.type == AVMEDIA_TYPE_VIDEO
                ? f->width != lane.graphWidth || f->height != lane.graphHeight || f->format != lane.graphFormat
                : f->format != lane.graphFormat || f->sample_rate != lane.graphRate ||
                      f->ch_layout.nb_channels != lane.graphChannels;
        if (!lane.graph.isOpen() || changed) {
            // Built from the first frame, whose size and format are the decoder's real ones; a picture that
            // changes size, or sound that changes rate or channels midway, gets a graph of its own, after the old
            // one has given what it holds.
            if (lane.graph.isOpen()) {
                lane.graph.push(nullptr);
                if (int rc = pullGraph(lane); rc < 0)
                    return rc;
            }
            if (int rc = buildGraph(lane, f.get()); rc < 0)
                return rc;
        }
        // Onto the clip's timeline: the range's start is time 0.
        if (f->pts != AV_NOPTS_VALUE)
            f->pts -= lane.startTicks;
        if (int rc = lane.graph.push(f.get()); rc < 0)
            return EngineLog::failure("filter", rc, _clip.path);
    }
    if (lane.cut.finished())
        return endInput(lane);
    return 0;
}

int JoinClipReader::endInput(Lane& lane) {
    if (lane.inputEnded)
        return 0;
    lane.inputEnded = true;
    if (!lane.graph.isOpen()) {
        lane.ended = true;
        return 0;
    }
    int rc = lane.graph.push(nullptr);
    if (rc < 0 && rc != AVERROR_EOF)
        return EngineLog::failure("end filter input", rc, _clip.path);
    return 0;
}

int JoinClipReader::pullGraph(Lane& lane) {
    if (!lane.graph.isOpen())
        return 0;
    FramePtr frame = makeFrame();
    while (true) {
        // Sound after a gap waits until the gap's silence has been read; the graph holds the rest meanwhile.
        if (lane.type == AVMEDIA_TYPE_AUDIO && _silenceDue > 0)
            return 0;
        int rc = lane.graph.pull(frame.get());
        if (rc == AVERROR(EAGAIN))
            return 0;
        if (rc == AVERROR_EOF) {
            if (lane.inputEnded)
                lane.ended = true;
            return 0;
        }
        if (rc < 0)
            return EngineLog::failure("filter", rc, _clip.path);
        if (lane.type == AVMEDIA_TYPE_VIDEO) {
            _pictures.push_back(std::move(frame));
            frame = makeFrame();
        } else {
            rc = deliverSound(frame.get(), av_buffersink_get_time_base(lane.graph.sink()));
            av_frame_unref(frame.get());
            if (rc < 0)
                return rc;
        }
    }
}

int JoinClipReader::deliverSound(AVFrame* frame, AVRational timeBase) {
    int offset = 0;
    if (frame->pts != AV_NOPTS_VALUE) {
        int64_t at = av_rescale_q(frame->pts, timeBase, AVRational{1, _shape.sampleRate});
        int64_t gap = at - _soundQueued;
        // Sound that starts late or pauses is padded with silence, so it stays in step with the picture; sound that
        // overlaps what is queued already is skipped. Either beyond a millisecond: within it is the rounding of a
        // clock that counts milliseconds (Matroska's), whose every packet after the first may state its time up
        // to half a millisecond early or late. The silence is made as it is read (a gap of hours must not sit in
        // memory): the frame waits behind it.
        const int64_t rounding = _shape.sampleRate / 1000;
        if (gap > rounding) {
            _silenceDue = gap;
            _soundQueued += gap;
            _afterSilence.reset(av_frame_clone(frame));
            _afterSilenceTimeBase = timeBase;
            return _afterSilence ? 0 : AVERROR(ENOMEM);
        } else if (gap < -rounding) {
            offset = static_cast<int>(std::min<int64_t>(-gap, frame->nb_samples));
        }
    }
    int count = frame->nb_samples - offset;
    if (count <= 0)
        return 0;
    std::vector<void*> planes(_shape.channels);
    for (int c = 0; c < _shape.channels; ++c)
        planes[c] = reinterpret_cast<float*>(frame->extended_data[c]) + offset;
    if (av_audio_fifo_write(_sound.get(), planes.data(), count) < count)
        return AVERROR(ENOMEM);
    _soundQueued += count;
    return 0;
}

int JoinClipReader::queueSilence(int wanted) {
    const int n = static_cast<int>(std::min<int64_t>(std::min(wanted, kSilenceChunk), _silenceDue));
    if (n > 0) {
        std::vector<float> silence(static_cast<size_t>(n), 0.0f);
        std::vector<void*> planes(_shape.channels, silence.data());
        if (av_audio_fifo_write(_sound.get(), planes.data(), n) < n)
            return AVERROR(ENOMEM);
        _silenceDue -= n;
    }
    if (_silenceDue > 0 || !_afterSilence)
        return 0;
    // The gap is filled: the sound that came after it follows.
    FramePtr waiting = std::move(_afterSilence);
    return deliverSound(waiting.get(), _afterSilenceTimeBase);
}

int64_t JoinClipReader::slotOf(const AVFrame* picture) const {
    if (picture->pts == AV_NOPTS_VALUE)
        return 0;
    return slotAt(sinceOriginOf(picture), _shape.frameRate);
}

int64_t JoinClipReader::sinceOriginOf(const AVFrame* picture) const {
    return av_rescale_q(picture->pts, _pictureTimeBase, AV_TIME_BASE_Q) - _pictureOriginUs;
}

int64_t JoinClipReader::pictureOrigin(int64_t firstPictureUs, AVRational frameRate) {
    // A first picture a whole frame in (B-pictures in an AVI: the decoder gives the first picture the second one's
    // time) leaves the clip's first frame with no picture of its own: it starts the clip too, rather than showing
    // in that frame and again in its own.
    const int64_t frameUs = av_rescale_q(1, av_inv_q(frameRate), AV_TIME_BASE_Q);
    const int64_t slackUs = std::min<int64_t>(1000, frameUs / 4); // as slotAt()'s
    return firstPictureUs > 0 && firstPictureUs <= frameUs + slackUs ? firstPictureUs : 0;
}

int64_t JoinClipReader::slotAt(int64_t sinceOriginUs, AVRational frameRate) {
    // Times stored in milliseconds (Matroska, WebM) put a picture up to half a millisecond off its rate's grid,
    // and a time counted from another such time up to a millisecond: a picture that early still falls in its slot.
    const int64_t frameUs = av_rescale_q(1, av_inv_q(frameRate), AV_TIME_BASE_Q);
    const int64_t slackUs = std::min<int64_t>(1000, frameUs / 4);
    return av_rescale_q_rnd(sinceOriginUs + slackUs, AV_TIME_BASE_Q, av_inv_q(frameRate), AV_ROUND_DOWN);
}

int JoinClipReader::pictureSpan(const JoinClip& clip, const std::atomic<bool>& stop, PictureSpan& span) {
    span = PictureSpan{};
    Demuxer input;
    int rc = input.open(clip.path, &stop);
    if (rc < 0)
        return rc;
    const int index = input.firstVideoStream();
    if (index < 0)
        return 0;
    AVFormatContext* context = input.context();
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    if (!clip.wholeFile)
        input.setRangeEnd(clip.stopUs);
    // From a key picture at or before the start: a seek that lands by bytes inside a group of pictures (a transport
    // or program stream's) passes over the pictures decoded before the landing, an MPEG-2 P-picture sent ahead of
    // its place among them, and the range's first picture would seem to start a picture late.
    // A stream the demuxer cannot seek in at all (its packets name a track that is not there) has no picture to
    // show: that fails the clip as unreadable.
    if (clip.startUs > 0 && ((rc = input.seek(clip.startUs)) < 0 ||
                             (rc = DecodableSeek::seek(input, index, clip.startUs, nullptr, -1, true)) < 0))
        return rc;
    const int64_t startTicks = PictureRange::edgeTicks(input, index, clip.startUs);
    // A whole file's stop is where its content was measured to end: a picture stamped past it is a damaged one.
    const int64_t stopTicks = PictureRange::edgeTicks(input, index, clip.stopUs);
    // As the range's cut keeps them: the picture on screen at the start begins the range, pictures from the stop
    // on are left out.
    bool onScreenAtStart = false, startedBefore = false;
    int64_t first = INT64_MAX, last = INT64_MIN;
    int64_t firstInRange = INT64_MAX; // the first picture starting at or after the start
    int64_t end = INT64_MIN;          // where the latest picture shown ends
    auto shown = [&](int64_t pts, int64_t duration) {
        end = std::max(end, pts + std::max<int64_t>(duration, 0));
        if (pts >= stopTicks)
            return;
        onScreenAtStart = onScreenAtStart || pts <= startTicks;
        startedBefore = startedBefore || pts < startTicks;
        if (pts >= startTicks)
            firstInRange = std::min(firstInRange, pts);
        first = std::min(first, std::max(pts, startTicks));
        last = std::max(last, pts);
    };
    // Pictures whose packets carry no presentation time are shown when the decoder gives them out. Where it holds
    // one picture back (B-pictures in an AVI, a program stream), it gives a held reference picture out when the next
    // reference picture is decoded, so that one's decoding time is its start; the B-pictures between, shown as they
    // are decoded, carry their time. The last one held follows the latest picture shown. Without reordering a
    // picture is shown when it is decoded; deeper reordering is taken as the first timed picture's delay.
    const int reorder = input.stream(index)->codecpar->video_delay;
    int64_t delay = AV_NOPTS_VALUE;
    int64_t heldDts = AV_NOPTS_VALUE, heldDuration = 0; // a reference picture not yet given out
    bool stopped = false;
    PacketPtr packet = makePacket();
    while ((rc = input.read(packet.get())) >= 0) {
        int64_t pts = packet->pts;
        const int64_t dts = packet->dts, duration = packet->duration;
        const bool counted = packet->stream_index == index && (pts != AV_NOPTS_VALUE || dts != AV_NOPTS_VALUE) &&
                             !(packet->flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT));
        av_packet_unref(packet.get());
        if (!counted)
            continue;
        if (delay == AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && dts != AV_NOPTS_VALUE)
            delay = pts - dts;
        const bool reference = pts == AV_NOPTS_VALUE || (dts != AV_NOPTS_VALUE && pts > dts);
        if (reorder == 1 && reference && heldDts != AV_NOPTS_VALUE && dts != AV_NOPTS_VALUE) {
            shown(dts, heldDuration);
            heldDts = AV_NOPTS_VALUE;
        }
        if (pts == AV_NOPTS_VALUE) {
            if (reorder == 0)
                pts = dts;
            else if (reorder == 1) {
                heldDts = dts;
                heldDuration = duration;
            } else if (delay != AV_NOPTS_VALUE)
                pts = dts + delay;
        }
        // Decoding order: no later packet, nor the picture held, is shown before the stop.
        if (dts != AV_NOPTS_VALUE && dts >= stopTicks) {
            stopped = true;
            break;
        }
        if (pts != AV_NOPTS_VALUE)
            shown(pts, duration);
    }
    if (rc < 0 && !Demuxer::endsReading(rc))
        return rc;
    if (!stopped && heldDts != AV_NOPTS_VALUE)
        shown(std::max(end, heldDts), heldDuration);
    if (last < startTicks)
        return 0;
    // On the clip's timeline, whose 0 is the range's start on the stream's clock (as the cut counts it).
    const int64_t zeroUs = input.toMicroseconds(index, startTicks);
    span.found = true;
    span.frameRate = StreamRecords::frameRate(input.stream(index));
    span.firstUs = onScreenAtStart ? 0 : input.toMicroseconds(index, first) - zeroUs;
    span.lastUs = std::max<int64_t>(0, input.toMicroseconds(index, last) - zeroUs);
    if (startedBefore && firstInRange != INT64_MAX)
        span.leadUs = std::max<int64_t>(0, input.toMicroseconds(index, firstInRange) - clip.startUs);
    return 0;
}

int JoinClipReader::nextPicture(FramePtr& picture, bool* again, bool* early) {
    picture.reset();
    if (again)
        *again = false;
    if (early)
        *early = false;
    const int64_t slot = _nextSlot++;
    if (!_video)
        return 0;
    // The picture on screen at this frame's time: the last one whose start falls in it or before.
    int rc = showDue([&](const AVFrame* p) { return slotOf(p) <= slot; }, picture);
    if (rc < 0 || !picture || picture->pts == AV_NOPTS_VALUE)
        return rc;
    // Pictures come out with rising starts: the same start is the same picture.
    if (again)
        *again = picture->pts == _givenPts;
    if (early && !_shown) {
        *early = true;
        return rc;
    }
    _givenPts = picture->pts;
    return rc;
}

int JoinClipReader::showDue(const std::function<bool(const AVFrame*)>& due, FramePtr& picture) {
    while (true) {
        while (!_pictures.empty() && due(_pictures.front().get())) {
            _shown = std::move(_pictures.front());
            _pictures.pop_front();
        }
        if (!_pictures.empty() || _video->ended)
            break;
        if (int rc = pump(*_video); rc < 0)
            return rc;
    }
    // Before the clip's first picture is due, that picture stands in.
    const AVFrame* source = _shown ? _shown.get() : (_pictures.empty() ? nullptr : _pictures.front().get());
    if (source) {
        picture.reset(av_frame_clone(source));
        if (!picture)
            return AVERROR(ENOMEM);
    }
    return 0;
}

int JoinClipReader::nextOwnPicture(FramePtr& picture, int64_t& sinceOriginUs) {
    picture.reset();
    if (!_video)
        return 0;
    if (_shown) {
        // On screen at the end of a transition.
        picture = std::move(_shown);
    } else {
        while (_pictures.empty() && !_video->ended)
            if (int rc = pump(*_video); rc < 0)
                return rc;
        if (_pictures.empty())
            return 0;
        picture = std::move(_pictures.front());
        _pictures.pop_front();
    }
    // A picture the decoder could not time follows the one before by a frame of the output's rate.
    const int64_t frameUs = av_rescale_q(1, av_inv_q(_shape.frameRate), AV_TIME_BASE_Q);
    if (picture->pts != AV_NOPTS_VALUE)
        sinceOriginUs = sinceOriginOf(picture.get());
    else
        sinceOriginUs = _lastOwnUs < 0 ? 0 : _lastOwnUs + frameUs;
    sinceOriginUs = std::max<int64_t>(0, sinceOriginUs);
    _lastOwnUs = sinceOriginUs;
    return 0;
}

int JoinClipReader::pictureAt(int64_t sinceOriginUs, FramePtr& picture) {
    picture.reset();
    if (!_video)
        return 0;
    // As slotAt(): a picture stored a millisecond early is due.
    return showDue(
        [&](const AVFrame* p) { return p->pts == AV_NOPTS_VALUE || sinceOriginOf(p) <= sinceOriginUs + 1000; },
        picture);
}

void JoinClipReader::putBack(FramePtr picture) {
    if (picture)
        _pictures.push_front(std::move(picture));
}

int JoinClipReader::readSound(float* const* planes, int count) {
    int got = 0;
    if (_audio) {
        while (av_audio_fifo_size(_sound.get()) < count && (!_audio->ended || _silenceDue > 0)) {
            int rc = _silenceDue > 0 ? queueSilence(count - av_audio_fifo_size(_sound.get())) : pump(*_audio);
            if (rc < 0)
                return rc;
        }
        got = std::min(count, av_audio_fifo_size(_sound.get()));
        if (got > 0 &&
            av_audio_fifo_read(_sound.get(), reinterpret_cast<void**>(const_cast<float**>(planes)), got) < got)
            return AVERROR(EIO);
    }
    for (int c = 0; c < _shape.channels; ++c)
        std::fill(planes[c] + got, planes[c] + count, 0.0f);
    return 0;
}

} // namespace mediacore
