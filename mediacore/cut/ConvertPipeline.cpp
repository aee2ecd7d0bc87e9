#include "ConvertPipeline.h"

// The pipeline's reading end: its lanes and graphs, reading, decoding and filtering. Encoding and writing are in
// ConvertPipelineWriting.cpp.

#include "ConvertLane.h"
#include "CopiedPictureLead.h"
#include "SoundGap.h"
#include "base/EngineLog.h"
#include "read/DecodableSeek.h"
#include "read/PictureRange.h"
#include "read/SourceTimecode.h"
#include "read/StreamRecords.h"
#include "write/CodecCatalog.h"

extern "C" {
#include <libavfilter/buffersink.h>
}

#include <algorithm>
#include <cstring>

namespace mediacore {

namespace {
bool sameVideo(const VideoFrameFormat& a, const AVFrame* f) {
    return a.width == f->width && a.height == f->height && a.pixelFormat == f->format;
}

bool sameAudio(const AudioFrameFormat& a, const AVFrame* f) {
    return a.sampleRate == f->sample_rate && a.sampleFormat == f->format && a.channels == f->ch_layout.nb_channels;
}

uint64_t channelMask(const AVChannelLayout& layout) {
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}
} // namespace

bool ConvertPipeline::wanted(int rc) {
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
}

ConvertPipeline::ConvertPipeline(const ConvertSettings& settings, Demuxer& source, const std::vector<int64_t>& bitRates,
                                 const std::atomic<bool>& stop, std::atomic<int>& progress)
    : _settings(settings), _source(source), _bitRates(bitRates), _stop(stop), _progress(progress), _builder(settings) {}

ConvertPipeline::~ConvertPipeline() = default;

int ConvertPipeline::run(const std::string& outputFile) {
    int rc = OutputPlan::make(_settings, _source, _bitRates, _plan, true);
    if (rc < 0)
        return rc;
    if (!_plan.route.empty())
        EngineLog::note(_plan.route);
    _startUs = _settings.cutStartUs;
    _stopUs = _settings.cutStopUs > 0 ? _settings.cutStopUs : INT64_MAX;
    int64_t duration = _source.durationUs();
    _endUs = _stopUs != INT64_MAX ? (duration > 0 ? std::min(_stopUs, duration) : _stopUs) : duration;

    // A stream whose set-up the file lost can be neither decoded nor copied: the decoder and the writer would refuse
    // it only with FFmpeg's words for it ("Extradata missing", a header refused as "Operation not permitted").
    for (const int stream : {_plan.video.stream, _plan.audio.musicOnly ? -1 : _plan.audio.stream}) {
        if (stream < 0 || !StreamRecords::setUpMissing(_source.stream(stream)))
            continue;
        const std::string what = stream == _plan.video.stream ? "pictures" : "sound";
        const std::string codec = avcodec_get_name(_source.stream(stream)->codecpar->codec_id);
        return EngineLog::failure("convert", AVERROR_INVALIDDATA,
                                  "the set-up of the " + what + " (its " + codec + " headers) is missing from " +
                                      _source.path() + ": the file is damaged");
    }
    if ((rc = _muxer.open(outputFile, _plan.container, &_stop)) < 0)
        return rc;
    // By the kind of file: an .ogv is an Ogg file, its pages sized as the Ogg writer's.
    _budget = SizeBudget(_settings.sizeLimitBytes, CodecCatalog::kind(_plan.container), _plan.video.stream < 0);
    if (_plan.video.stream >= 0 && (rc = openVideoLane()) < 0)
        return rc;
    if ((_plan.audio.stream >= 0 || _plan.audio.musicOnly) && (rc = openAudioLane()) < 0)
        return rc;
    // Under a size limit the further tracks wait for the pictures (FurtherTracks::holdBack), and the chapters for
    // where the file ends.
    if ((rc = _further.open(_source, _plan.further, _plan.chapters && !_budget.enabled(), _startUs, _stopUs, 0,
                            _muxer)) < 0)
        return rc;
    if (_budget.enabled())
        _further.holdBack();
    // An output that carries the further tracks names its main ones as the source does (their language).
    for (const auto& lane : _lanes)
        if (_plan.chapters && lane->source >= 0)
            FurtherTracks::copyTags(_source.stream(lane->source), _muxer.stream(lane->output));
    if ((rc = _muxer.writeHeader()) < 0 || (rc = _further.writeLeadIn(_source, _muxer)) < 0)
        return rc;
    _budget.setHeaderBytes(_muxer.bytesWritten());
    _budget.setTrailerFor(_muxer.context());
    if (!_budget.fits(0))
        return EngineLog::failure("convert", AVERROR(EFBIG), "the size limit is smaller than the file's header");

    // Streams no lane takes are not read at all (a sound-only output of a film, a video without its sound).
    for (unsigned i = 0; i < _source.context()->nb_streams; ++i)
        if (!laneFor(static_cast<int>(i)) && !_further.takes(static_cast<int>(i)))
            _source.context()->streams[i]->discard = AVDISCARD_ALL;

    // The probe may have read ahead. Decoded video starts from a key frame it can really start from; a file
    // that cannot seek to the cut's start is read from its start, and the cut drops what lies before the range.
    // The seek also lands early enough for the sound from the cut's start on, unless the pictures are copied: a
    // copy starts on the first key frame read, so there that key frame lies at or before the cut's start.
    int video = -1;
    int sound = -1;
    bool videoCopied = false;
    for (const auto& lane : _lanes) {
        if (lane->type == AVMEDIA_TYPE_VIDEO)
            video = lane->source;
        videoCopied = videoCopied || (lane->type == AVMEDIA_TYPE_VIDEO && lane->copy);
        if (lane->type == AVMEDIA_TYPE_AUDIO && !lane->generated)
            sound = lane->source;
    }
    _source.setRangeEnd(_stopUs);
    int64_t copyStart = AV_NOPTS_VALUE;
    if ((rc = DecodableSeek::seek(_source, video, _startUs, nullptr, videoCopied ? -1 : sound, videoCopied,
                                  &copyStart)) < 0)
        return rc;
    if (videoCopied)
        laneFor(video)->copied.startFrom(copyStart);
    if ((rc = readAll()) < 0)
        return rc;
    if ((rc = drain()) < 0)
        return rc;
    if (_stop.load())
        return AVERROR_EXIT;
    // The held sound's last part: to where the next piece starts when the limit ended the file early.
    const int64_t soundUntil = !limitReached() ? INT64_MAX : _writtenVideoEndUs > 0 ? writtenEndUs() : _startUs;
    if (holdsSound() && _leadingSoundEndUs == 0 && (rc = writeHeldSound(soundUntil, true, true)) < 0)
        return rc;
    if (holdsCopiedSound() && (rc = writeCopiedSound(limitReached() ? writtenEndUs() - _startUs : INT64_MAX, true)) < 0)
        return rc;
    if (holdsSound() && (rc = writeCopiedSound(soundUntil == INT64_MAX ? INT64_MAX : soundUntil - _startUs, true)) < 0)
        return rc;
    if (_budget.enabled() && (rc = endFurtherTracks()) < 0)
        return rc;
    for (const auto& lane : _lanes) {
        // Sound that ended before the cut's start, where the file's pictures go on into the range, leaves the file
        // without sound, as a copy of the range does (an .mp4 leaves the empty track out): a range after the end of
        // a clip's sound is still cut. A range past the readable part of a damaged file holds neither and fails, as
        // does a copy of packets that are all empty (a sample size table of zeros), which a writer drops.
        if (lane->bytes > 0 ||
            (lane->type == AVMEDIA_TYPE_AUDIO && !lane->generated && !lane->readInRange && _pictureInRange))
            continue;
        // A piece of the sound that leads the first picture: its pictures are the next piece's.
        if (lane->type == AVMEDIA_TYPE_VIDEO && _leadingSoundEndUs > 0)
            continue;
        // A sound track of which nothing decodes (its blocks damaged) under pictures that do leaves the pictures
        // (the video lane comes first: its pictures were written). Decoded sound nothing of which lay in the range
        // is the same to the range, with or without a size limit: whether a frame past the range decodes, which a
        // reading the limit stopped early never reaches, changes nothing. Copied sound is left empty by a limit only.
        const bool limited = _budget.enabled() && _limitReached;
        if (lane->type == AVMEDIA_TYPE_AUDIO && !lane->generated && _pictureInRange &&
            (lane->copy ? !limited : !lane->keptInRange)) {
            EngineLog::note(_source.path() + ": nothing of sound stream " + std::to_string(lane->source) +
                            " in the range decodes; the file is written without it");
            _undecodableSound = lane->source;
            continue;
        }
        // Only a limit that refused a frame left the stream empty; otherwise the file held nothing readable. Under
        // a limit, sound read in the range of which nothing decodes holds every picture back for sound that never
        // comes: that, as without a limit, is what left the file empty.
        const Lane* undecodable = limited ? soundNotDecodedInRange() : nullptr;
        if (limited && !undecodable)
            return EngineLog::failure("convert", AVERROR(EFBIG), "the size limit leaves no room for a frame");
        // A stream the file promised but nothing of which was written: nothing in the range could be read.
        return EngineLog::failure("convert", AVERROR_INVALIDDATA,
                                  std::string("nothing decodable in the range for the ") +
                                      av_get_media_type_string(undecodable ? undecodable->type : lane->type) + " of " +
                                      _source.path());
    }
    // Copied pictures that end before the range does, where the source skips pictures, last to its end.
    for (const auto& lane : _lanes)
        if (lane->type == AVMEDIA_TYPE_VIDEO && lane->copy && lane->done && !_limitReached &&
            (rc = _muxer.lastUntil(lane->output, lane->stopTicks - lane->startTicks,
                                   _source.stream(lane->source)->time_base)) < 0)
            return rc;
    return _muxer.finish();
}

const ConvertPipeline::Lane* ConvertPipeline::soundNotDecodedInRange() const {
    for (const auto& lane : _lanes)
        if (lane->type == AVMEDIA_TYPE_AUDIO && !lane->generated && !lane->copy && lane->readInRange &&
            !lane->keptInRange && lane->bytes == 0)
            return lane.get();
    return nullptr;
}

int ConvertPipeline::endFurtherTracks() {
    const bool early = limitReached();
    const int64_t endUs = early ? writtenEndUs() : INT64_MAX;
    if (int rc = _further.release(early ? endUs - _startUs : INT64_MAX, true, _muxer, _budget); rc < 0)
        return rc;
    // Written with the trailer; the trailer's reserve has room for them.
    return _plan.chapters ? FurtherTracks::copyChapters(_source, _startUs, early ? endUs : _stopUs, 0, _muxer.context())
                          : 0;
}

void ConvertPipeline::setLaneRange(Lane& lane, const AVStream* stream) const {
    // Copied sound takes its range's ends as the pictures do, at the first tick at or after each: on a coarse clock
    // (DV times its sound in whole frames) the nearest tick to the stop can be the start of a packet that begins
    // before it, which the copy would then leave out, and the DV muxer writes no picture without its sound.
    // Copied sound in step with copied pictures that start before the range (CopiedPictureLead).
    const bool led = lane.copy && lane.type == AVMEDIA_TYPE_AUDIO && _plan.video.stream >= 0 && _plan.video.copy &&
                     !_muxer.keepsPresentationTimes();
    const int64_t startUs = led ? CopiedPictureLead::soundStartUs(_source, _plan.video.stream, _startUs) : _startUs;
    lane.copiedLeadUs = _startUs - startUs;
    if (lane.type == AVMEDIA_TYPE_VIDEO || lane.copy) {
        lane.startTicks = PictureRange::edgeTicks(_source, lane.source, startUs);
        lane.stopTicks = PictureRange::edgeTicks(_source, lane.source, _stopUs);
    } else {
        lane.startTicks = _source.toTicks(lane.source, _startUs);
        lane.stopTicks = _stopUs == INT64_MAX ? INT64_MAX : _source.toTicks(lane.source, _stopUs);
    }
    lane.cut = ExactCut(stream->time_base, lane.startTicks, lane.stopTicks);
    if (lane.copy)
        lane.copied = RangeCopy(stream, lane.startTicks, lane.stopTicks,
                                CodecCatalog::hidesLeadingPackets(_plan.container, stream->codecpar), startUs <= 0);
    if (lane.copy && CodecCatalog::hidesTrailingPackets(_plan.container))
        lane.copied.hidePastStop();
    // Which copied sound is cut by its samples or frames: SoundCopyCut::cuts. A stop at the file's end keeps the
    // sound to its end, which may run on a part of a frame past the pictures.
    if (lane.copy && lane.type == AVMEDIA_TYPE_AUDIO && SoundCopyCut::cuts(_plan.container, stream->codecpar))
        lane.copied.cutSound(
            SoundCopyCut(stream, _source.originUs(), startUs, _stopUs >= _source.durationUs() ? INT64_MAX : _stopUs));
}

int ConvertPipeline::openVideoLane() {
    auto lane = std::make_unique<Lane>();
    lane->type = AVMEDIA_TYPE_VIDEO;
    lane->source = _plan.video.stream;
    lane->copy = _plan.video.copy;
    const AVStream* stream = _source.stream(lane->source);
    setLaneRange(*lane, stream);
    if (lane->copy) {
        lane->output = _muxer.addCopiedStream(stream);
        if (lane->output >= 0)
            SourceTimecode::carry(_source, lane->source, _startUs, _plan.container, _muxer.stream(lane->output));
    } else {
        int rc = lane->decoder.open(stream);
        if (rc < 0)
            return rc;
        const AVCodecContext* decoded = lane->decoder.context();
        VideoFrameFormat& format = lane->videoFormat;
        format.width = decoded->width;
        format.height = decoded->height;
        format.pixelFormat = decoded->pix_fmt != AV_PIX_FMT_NONE ? decoded->pix_fmt : AV_PIX_FMT_YUV420P;
        format.timeBase = stream->time_base;
        format.sampleAspect = decoded->sample_aspect_ratio;
        format.frameRate = stream->avg_frame_rate;
        format.rotation = StreamRecords::rotation(stream);
        format.mirrored = StreamRecords::mirrored(stream);
        format.takeColours(*stream->codecpar);
        if ((rc = buildGraph(*lane)) < 0)
            return rc;
        AVFilterContext* sink = lane->graph.sink();
        Encoder::Video video;
        video.codec = _plan.video.encoder;
        video.width = av_buffersink_get_w(sink);
        video.height = av_buffersink_get_h(sink);
        video.pixelFormat = static_cast<AVPixelFormat>(av_buffersink_get_format(sink));
        video.timeBase = av_buffersink_get_time_base(sink);
        video.frameRate = _plan.video.frameRate;
        AVRational aspect = av_buffersink_get_sample_aspect_ratio(sink);
        video.sampleAspect = aspect.num > 0 ? aspect : AVRational{1, 1};
        video.bitRate = _plan.video.bitRate;
        video.form = _plan.video.form;
        video.globalHeader = _muxer.needsGlobalHeader();
        video.inPresentationOrder = _settings.sizeLimitBytes > 0 || !_muxer.keepsPresentationTimes();
        if ((rc = lane->encoder.open(video)) < 0)
            return rc;
        lane->output = _muxer.addStream(lane->encoder.context(), _plan.video.form.codecTag);
        if (lane->output >= 0 && (rc = _muxer.stateHdr(lane->output, _plan.video.form)) < 0)
            return rc;
    }
    if (lane->output < 0)
        return lane->output;
    _lanes.push_back(std::move(lane));
    keepRotationMetadata(*_lanes.back());
    return 0;
}

int ConvertPipeline::openAudioLane() {
    auto lane = std::make_unique<Lane>();
    lane->type = AVMEDIA_TYPE_AUDIO;
    lane->source = _plan.audio.stream;
    lane->copy = _plan.audio.copy;
    // Music without main audio has no source stream: the graph makes the sound and the lane takes no packets.
    lane->generated = _plan.audio.musicOnly;
    lane->done = lane->generated;
    const AVStream* stream = lane->generated ? nullptr : _source.stream(lane->source);
    if (stream)
        setLaneRange(*lane, stream);
    lane->held.begin(_startUs);
    if (lane->copy) {
        lane->output = _muxer.addCopiedStream(stream);
        // Under a size limit the sound can wait for pictures (holdsCopiedSound): room is kept for it with them from
        // the first, before any of it is read (a file can store it well behind its pictures).
        if (_budget.enabled())
            lane->copiedHeld = CopiedSoundHold(stream->codecpar, stream->time_base);
    } else {
        int rc = 0;
        if (stream) {
            if ((rc = lane->decoder.open(stream)) < 0)
                return rc;
            const AVCodecContext* decoded = lane->decoder.context();
            AudioFrameFormat& format = lane->audioFormat;
            format.sampleRate = decoded->sample_rate;
            format.sampleFormat = decoded->sample_fmt;
            format.channels = decoded->ch_layout.nb_channels;
            format.channelMask = channelMask(decoded->ch_layout);
            format.timeBase = stream->time_base;
        }
        if ((rc = buildGraph(*lane)) < 0)
            return rc;
        Encoder::Audio audio;
        audio.codec = _plan.audio.encoder;
        audio.sampleRate = _plan.audio.sampleRate;
        audio.sampleFormat = _plan.audio.sampleFormat;
        audio.channels = _plan.audio.channels;
        audio.bitRate = _plan.audio.bitRate;
        audio.globalHeader = _muxer.needsGlobalHeader();
        if ((rc = lane->encoder.open(audio)) < 0)
            return rc;
        if (lane->encoder.frameSize() > 0)
            lane->graph.setFrameSize(static_cast<unsigned>(lane->encoder.frameSize()));
        lane->output = _muxer.addStream(lane->encoder.context());
    }
    if (lane->output < 0)
        return lane->output;
    _lanes.push_back(std::move(lane));
    return 0;
}

int ConvertPipeline::buildGraph(Lane& lane) {
    if (lane.type == AVMEDIA_TYPE_VIDEO) {
        VideoTarget target;
        target.width = _plan.video.width;
        target.height = _plan.video.height;
        if (!_plan.video.keepsPictureTimes) {
            target.frameRate = _plan.video.frameRate;
            // Only a rate asked for is made constant; otherwise the source's pictures keep to their own frames.
            target.fillFrames = _settings.fps > 0;
        }
        target.pixelFormats = {_plan.video.pixelFormat};
        target.applyStreamRotation = _plan.video.uprightPixels;
        target.colours = _plan.video.colours;
        return lane.graph.open(_builder.video(lane.videoFormat, target));
    }
    AudioTarget target;
    target.sampleRate = _plan.audio.sampleRate;
    target.channels = _plan.audio.channels;
    target.sampleFormats = {_plan.audio.sampleFormat};
    target.lengthUs = _endUs > _startUs ? _endUs - _startUs : 0;
    // A graph rebuilt after a change of the sound's shape picks the music up where the last one left it.
    if (!lane.generated && lane.endPts != AV_NOPTS_VALUE)
        target.startUs = av_rescale_q(lane.endPts, _source.stream(lane.source)->time_base, AV_TIME_BASE_Q);
    int rc = lane.graph.open(lane.generated ? _builder.audioWithoutSource(target)
                                            : _builder.audio(lane.audioFormat, target));
    if (rc >= 0 && lane.encoder.context() && lane.encoder.frameSize() > 0)
        lane.graph.setFrameSize(static_cast<unsigned>(lane.encoder.frameSize()));
    return rc;
}

void ConvertPipeline::keepRotationMetadata(const Lane& lane) {
    // A job that does not turn the pixels keeps the source's display rotation; one that does writes upright
    // pixels with no rotation.
    if ((_settings.rotateAngle && !lane.copy) || (lane.type == AVMEDIA_TYPE_VIDEO && _plan.video.uprightPixels))
        return;
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(_source.stream(lane.source), AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix)
        return;
    if (uint8_t* copy = av_stream_new_side_data(_muxer.stream(lane.output), AV_PKT_DATA_DISPLAYMATRIX, size))
        std::memcpy(copy, matrix, size);
}

ConvertPipeline::Lane* ConvertPipeline::laneFor(int sourceStream) {
    for (auto& lane : _lanes)
        if (lane->source == sourceStream)
            return lane.get();
    return nullptr;
}

bool ConvertPipeline::allDone() const {
    for (const auto& lane : _lanes)
        if (!lane->done && !lane->readPastRange)
            return false;
    // Further sound runs to the range's end as the main sound does; subtitles come seldom, and the reading does
    // not wait for one past the range.
    return _further.soundDone();
}

void ConvertPipeline::reportTime(int64_t timeUs) {
    // Time taken out of the source's timeline (an empty span of its timestamps) is work that will not be done.
    const int64_t endUs = _endUs - _source.takenOutUs();
    if (endUs <= _startUs)
        return;
    int64_t percent = (timeUs - _startUs) * 100 / (endUs - _startUs);
    int value = static_cast<int>(std::clamp<int64_t>(percent, 0, 99));
    if (value > _progress.load(std::memory_order_relaxed))
        _progress.store(value, std::memory_order_relaxed);
}

int64_t ConvertPipeline::pendingBytes() const {
    int64_t pending = 0;
    for (const auto& lane : _lanes) {
        if (lane->copy)
            continue;
        const AVCodecContext* encoder = lane->encoder.context();
        double perFrame;
        if (lane->type == AVMEDIA_TYPE_AUDIO) {
            // By the sound's length: Vorbis takes frames of 64 samples and gives a packet for several, so neither
            // a kilobyte a frame nor its packets' average a frame would let a run under a small limit read its
            // first pictures.
            pending += lane->held.room(lane->encoder, lane->bytes, INT64_MAX, 0).bytes;
            continue;
        }
        if (lane->type == AVMEDIA_TYPE_VIDEO && lane->pictureSizes.known())
            perFrame = lane->pictureSizes.perPicture();
        else if (lane->packets > 0)
            perFrame = static_cast<double>(lane->bytes) / lane->packets;
        else if (lane->type == AVMEDIA_TYPE_VIDEO)
            perFrame = encoder->bit_rate > 0 ? encoder->bit_rate / 8.0 / std::max(1.0, av_q2d(encoder->framerate))
                                             : encoder->width * encoder->height / 10.0;
        else
            perFrame = 1024;
        // Half as much again: key frames and the last frames of a run are larger than the average.
        pending += static_cast<int64_t>(lane->encoder.framesInFlight() * perFrame * 1.5);
    }
    return pending;
}

void ConvertPipeline::noteRead(Lane& lane, const AVPacket& packet) {
    // Where the sound read has got to (the packet's start): the sound decoded and held reaches about as far once
    // the lanes are drained.
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (time == AV_NOPTS_VALUE || time + std::max<int64_t>(packet.duration, 0) > lane.startTicks)
        lane.readInRange = true;
    if (lane.type == AVMEDIA_TYPE_VIDEO && time != AV_NOPTS_VALUE && time >= lane.startTicks && time < lane.stopTicks)
        _pictureInRange = true;
    if (lane.type == AVMEDIA_TYPE_VIDEO && time != AV_NOPTS_VALUE)
        _videoReadEndUs = std::max(_videoReadEndUs,
                                   _source.toMicroseconds(lane.source, time + std::max<int64_t>(packet.duration, 0)));
    // Decoded sound ends its lane with a frame past the cut's end. Where none decodes (damaged frames), a second
    // of its packets read past the end tells as much: the reading does not go on through the rest of the file.
    constexpr int64_t kPastRangeUs = 1'000'000;
    if (lane.type == AVMEDIA_TYPE_AUDIO && !lane.copy && time != AV_NOPTS_VALUE && lane.stopTicks != INT64_MAX &&
        time >= lane.stopTicks + av_rescale_q(kPastRangeUs, AV_TIME_BASE_Q, _source.stream(lane.source)->time_base))
        lane.readPastRange = true;
    if (lane.type == AVMEDIA_TYPE_AUDIO && time != AV_NOPTS_VALUE) {
        _soundReadUs = std::max(_soundReadUs, _source.toMicroseconds(lane.source, time));
        _soundReadEndUs = std::max(_soundReadEndUs,
                                   _source.toMicroseconds(lane.source, time + std::max<int64_t>(packet.duration, 0)));
    }
}

int ConvertPipeline::readAll() {
    PacketPtr packet = makePacket();
    while (!allDone()) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        int rc = _source.read(packet.get());
        if (rc == AVERROR_EXIT)
            return rc;
        if (rc < 0) {
            // A damaged or truncated file ends where its readable part ends, as it plays; a failed read fails.
            if (!Demuxer::endsReading(rc))
                return rc;
            _sourceEnded = true;
            if (rc != AVERROR_EOF)
                EngineLog::failure("read input (writing what was read)", rc, _source.path());
            return 0;
        }
        Lane* lane = laneFor(packet->stream_index);
        if (lane)
            noteRead(*lane, *packet);
        if (lane && !lane->done)
            rc = lane->copy ? copyPacket(*lane, packet.get()) : decodePacket(*lane, packet.get());
        else if (!lane && _writing)
            rc = _further.copy(packet.get(), _muxer);
        av_packet_unref(packet.get());
        if (rc >= 0)
            rc = pumpGenerated(mainTimeUs());
        if (rc < 0)
            return rc;
        if (!_writing)
            return readSoundOn();
        // Until the pictures written tell what those to come take, the estimate of what is still to come is a
        // guess: the reading goes on, and the packets written are checked one by one (the first that does not fit
        // ends the file).
        if (_budget.enabled() && !pictureSizeUnknown() && _budget.exhausted(pendingBytes())) {
            _limitReached = true;
            return readSoundOn();
        }
    }
    return 0;
}

bool ConvertPipeline::pictureSizeUnknown() const {
    for (const auto& lane : _lanes)
        if (lane->type == AVMEDIA_TYPE_VIDEO && !lane->copy && !lane->done && !lane->pictureSizes.known())
            return true;
    return false;
}

int ConvertPipeline::drain() {
    // Once the size limit has stopped the reading, the sound read goes first, so that each picture drained
    // after it finds its sound held (admits).
    std::vector<Lane*> order;
    for (auto& lane : _lanes)
        if (_limitReached && lane->type == AVMEDIA_TYPE_AUDIO && !lane->generated)
            order.push_back(lane.get());
    for (auto& lane : _lanes)
        if (std::find(order.begin(), order.end(), lane.get()) == order.end())
            order.push_back(lane.get());
    for (Lane* lane : order)
        if (int rc = drainLane(*lane); rc < 0)
            return rc;
    return 0;
}

int ConvertPipeline::drainLane(Lane& lane) {
    if (lane.copy)
        return writeKept(lane);
    int rc = 0;
    if (lane.generated) {
        // The other lanes are drained by now: the sound runs to its end, or to where the video stopped when the
        // size limit ended the run.
        if ((rc = pumpGenerated(_limitReached ? mainTimeUs() : INT64_MAX)) < 0)
            return rc;
        return encodeFrame(lane, nullptr);
    }
    // The frames still inside a decoder: a decoder on several threads holds a few pictures, which in a slideshow
    // can be every picture read when the size limit stopped the reading (none is written once it refused one).
    if (!lane.done && (_writing || (lane.type == AVMEDIA_TYPE_AUDIO && holdsSound()))) {
        lane.decoder.push(nullptr);
        if ((rc = receiveFrames(lane)) < 0)
            return rc;
    }
    if (lane.type == AVMEDIA_TYPE_VIDEO) {
        std::vector<FramePtr> held;
        lane.cut.flushVideo(held);
        for (FramePtr& frame : held)
            if ((rc = holdPicture(lane, std::move(frame))) < 0)
                return rc;
        // Reading that ended without the limit ended at the range's end or the file's: no picture follows.
        bool lastOfRange = lane.cut.finished() || !_limitReached;
        if (_limitReached && _writing && lane.waiting && lane.waiting->pts != AV_NOPTS_VALUE) {
            const int64_t next = nextPictureAfter(lane, lane.waiting->pts);
            if ((next == INT64_MAX && _sourceEnded) || (next != INT64_MAX && next >= lane.stopTicks)) {
                // The limit stopped the reading after the range's last picture: the run holds every picture of
                // the range, and ends where the range does, as an unlimited one. Ended at its last picture's end
                // (a file's last picture can state a millisecond), it would have the next piece start inside that
                // picture and hold it again. A picture the encoder still holds that does not fit ends it early.
                lastOfRange = true;
                _limitReached = false;
            } else if (lane.waiting->pkt_duration <= 0) {
                const int64_t pts = lane.waiting->pts;
                const int64_t until = next != INT64_MAX ? next : lane.stopTicks != INT64_MAX ? lane.stopTicks : pts;
                lane.waiting->pkt_duration = std::max(until, pts) - pts;
            }
        }
        if ((rc = releasePicture(lane, lastOfRange)) < 0)
            return rc;
    }
    if ((rc = endGraphInput(lane)) < 0)
        return rc;
    if ((rc = pullGraph(lane)) < 0)
        return rc;
    return encodeFrame(lane, nullptr);
}

int64_t ConvertPipeline::nextPictureAfter(const Lane& lane, int64_t pts) {
    // The reading has stopped for good: what is read here is never decoded. A few packets suffice however the
    // pictures are reordered.
    PacketPtr packet = makePacket();
    int64_t next = INT64_MAX;
    for (int64_t passed : _videoPtsReadOn)
        if (passed > pts)
            next = std::min(next, passed);
    for (int seen = 0; seen < 16;) {
        if (int rc = _source.read(packet.get()); rc < 0) {
            _sourceEnded = _sourceEnded || Demuxer::endsReading(rc);
            break;
        }
        if (packet->stream_index == lane.source) {
            ++seen;
            if (packet->pts != AV_NOPTS_VALUE && packet->pts > pts)
                next = std::min(next, packet->pts);
        }
        av_packet_unref(packet.get());
    }
    return next;
}

int ConvertPipeline::copyPacket(Lane& lane, AVPacket* packet) {
    RangeCopy::Verdict verdict;
    if (int rc = lane.copied.take(packet, verdict); rc < 0 || verdict == RangeCopy::Verdict::Drop)
        return rc;
    if (verdict == RangeCopy::Verdict::RangeEnd) {
        lane.done = true;
        if (int rc = writeKept(lane); rc < 0)
            return rc;
        PacketPtr onScreen = lane.packets == 0 ? lane.copied.pictureOnScreen() : nullptr;
        return onScreen ? writePacket(lane, onScreen.get(), _source.stream(lane.source)->time_base) : 0;
    }
    if (lane.copied.lastTicks() != AV_NOPTS_VALUE)
        reportTime(_source.toMicroseconds(lane.source, lane.copied.lastTicks()));
    if (verdict == RangeCopy::Verdict::Kept)
        return 0;
    const AVRational timeBase = _source.stream(lane.source)->time_base;
    while (PacketPtr held = lane.copied.releaseHeld())
        if (int rc = writePacket(lane, held.get(), timeBase); rc < 0)
            return rc;
    return writePacket(lane, packet, timeBase);
}

int ConvertPipeline::writeKept(Lane& lane) {
    const AVRational timeBase = _source.stream(lane.source)->time_base;
    while (PacketPtr kept = lane.copied.keptAtEnd())
        if (int rc = writePacket(lane, kept.get(), timeBase); rc < 0)
            return rc;
    return 0;
}

int ConvertPipeline::decodePacket(Lane& lane, const AVPacket* packet) {
    int rc = lane.decoder.push(packet);
    if (rc < 0 && rc != AVERROR(EAGAIN))
        return EngineLog::failure("decode", rc, _source.path());
    return receiveFrames(lane);
}

int ConvertPipeline::receiveFrames(Lane& lane) {
    FramePtr frame = makeFrame();
    int rc;
    while (!lane.done && (rc = lane.decoder.pull(frame.get())) >= 0) {
        lane.decodedAny = true;
        if (lane.type == AVMEDIA_TYPE_VIDEO && frame->pts != AV_NOPTS_VALUE) {
            // A decoder emptied before the reading reached the pictures its last ones refer to (the size limit
            // stopped it) gives them with a gap where those would show: the run ends before the gap, and the
            // next piece starts there.
            const int64_t duration = frameDuration(lane, frame.get());
            if (_limitReached && lane.decodedEnd != AV_NOPTS_VALUE && frame->pts > lane.decodedEnd + duration / 2) {
                lane.done = true;
                break;
            }
            lane.decodedEnd = frame->pts + duration;
        }
        if ((rc = acceptFrame(lane, std::move(frame))) < 0)
            return rc;
        frame = makeFrame();
    }
    return 0;
}

int ConvertPipeline::acceptFrame(Lane& lane, FramePtr frame) {
    if (frame->pts != AV_NOPTS_VALUE)
        reportTime(_source.toMicroseconds(lane.source, frame->pts));
    std::vector<FramePtr> kept;
    // Sound that stops inside the range and comes back only after it ends the range with silence.
    if (lane.type == AVMEDIA_TYPE_AUDIO && lane.stopTicks != INT64_MAX && !lane.cut.finished() &&
        frame->pts != AV_NOPTS_VALUE && frame->pts >= lane.stopTicks) {
        if (int rc = fillSoundGap(lane, *frame, lane.stopTicks - lane.startTicks); rc < 0)
            return rc;
    }
    if (lane.type == AVMEDIA_TYPE_VIDEO)
        lane.cut.pushVideo(std::move(frame), kept);
    else if (FramePtr part = lane.cut.cutAudio(std::move(frame))) {
        lane.keptInRange = true;
        kept.push_back(std::move(part));
    }
    if (lane.cut.finished())
        lane.done = true;
    for (FramePtr& f : kept) {
        int rc = lane.type == AVMEDIA_TYPE_VIDEO ? holdPicture(lane, std::move(f)) : passFrame(lane, f.get());
        if (rc < 0)
            return rc;
    }
    // A picture at or after the stop has come: the last one kept shows until the range's end, as in the source.
    if (lane.type == AVMEDIA_TYPE_VIDEO && lane.cut.finished())
        return releasePicture(lane, true);
    return 0;
}

int ConvertPipeline::holdPicture(Lane& lane, FramePtr picture) {
    int rc = 0;
    // A picture whose packet stated no length (a .webm's blocks) shows until the next one starts: the written end
    // is then where the next picture starts, not one tick after this one. The average rate's length would reach
    // past the next picture on a variable rate, and a piece a size limit ends there would leave out the picture the
    // next piece should start with.
    if (lane.waiting && lane.waiting->pkt_duration <= 0 && lane.waiting->pts != AV_NOPTS_VALUE &&
        picture->pts != AV_NOPTS_VALUE && picture->pts > lane.waiting->pts)
        lane.waiting->pkt_duration = picture->pts - lane.waiting->pts;
    if (lane.waiting)
        rc = passFrame(lane, lane.waiting.get());
    lane.waiting = std::move(picture);
    return rc;
}

int ConvertPipeline::releasePicture(Lane& lane, bool lastOfRange) {
    FramePtr last = std::move(lane.waiting);
    if (!last)
        return 0;
    if (lastOfRange && lane.stopTicks != INT64_MAX && last->pts != AV_NOPTS_VALUE && last->pts < lane.stopTicks) {
        int64_t until = lane.stopTicks;
        // A file whose readable part ends inside the range (cut short, or damaged from there on) shows its last
        // picture for its own length, or while the sound read goes on: held to the range's end, the output would
        // state a length it holds neither pictures nor sound for.
        if (_sourceEnded && !lane.cut.finished()) {
            const int64_t own = last->pts + frameDuration(lane, last.get());
            const int64_t sound = _soundReadEndUs > 0 ? _source.toTicks(lane.source, _soundReadEndUs) : own;
            until = std::min(until, std::max(own, sound));
        }
        last->pkt_duration = std::max(last->pkt_duration, until - last->pts);
    }
    return passFrame(lane, last.get());
}

int ConvertPipeline::fillSoundGap(Lane& lane, const AVFrame& like, int64_t toPts) {
    const AVRational timeBase = _source.stream(lane.source)->time_base;
    for (FramePtr& silence : SoundGap::silence(like, lane.endPts, toPts, timeBase)) {
        const int64_t end = silence->pts + av_rescale_q(silence->nb_samples, AVRational{1, like.sample_rate}, timeBase);
        if (int rc = filterFrame(lane, silence.get()); rc < 0)
            return rc;
        lane.endPts = std::max(lane.endPts, end);
    }
    return 0;
}

int64_t ConvertPipeline::frameDuration(const Lane& lane, const AVFrame* frame) const {
    const AVRational timeBase = _source.stream(lane.source)->time_base;
    if (lane.type == AVMEDIA_TYPE_AUDIO)
        return av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, timeBase);
    if (frame->pkt_duration > 0)
        return frame->pkt_duration;
    const AVRational rate = StreamRecords::frameRate(_source.stream(lane.source));
    return rate.num > 0 ? av_rescale_q(1, av_inv_q(rate), timeBase) : 0;
}

int ConvertPipeline::passFrame(Lane& lane, AVFrame* frame) {
    if (frame->pts == AV_NOPTS_VALUE)
        return filterFrame(lane, frame);
    const int64_t duration = frameDuration(lane, frame);
    if (lane.type == AVMEDIA_TYPE_VIDEO && !lane.phased) {
        // A first picture that starts less than a picture's length after the range's start (a video that starts
        // at 0.007 s) is what a player shows from the start: the pictures start with it at 0. Left where it is,
        // the frame rate's grid would put every picture one frame later and the range's last one past its end.
        lane.phased = true;
        const int64_t late = frame->pts - lane.startTicks;
        if (late > 0 && late < duration) {
            lane.phaseTicks = late;
            _videoPhaseUs = av_rescale_q(late, _source.stream(lane.source)->time_base, AV_TIME_BASE_Q);
        }
    }
    // Onto the graph's timeline: the cut's start is time 0.
    frame->pts -= lane.startTicks + lane.phaseTicks;
    if (lane.type == AVMEDIA_TYPE_AUDIO) {
        if (int rc = fillSoundGap(lane, *frame, frame->pts); rc < 0)
            return rc;
    }
    int rc = filterFrame(lane, frame);
    int64_t end = frame->pts + duration;
    // A picture that starts in the range is the range's whole, however long it shows (the written file ends it at
    // the range's end): the frame-rate filter, which ends its output where its input ends, keeps it.
    if (lane.stopTicks != INT64_MAX && lane.type == AVMEDIA_TYPE_AUDIO)
        end = std::min(end, lane.stopTicks - lane.startTicks);
    if (lane.endPts == AV_NOPTS_VALUE || end > lane.endPts)
        lane.endPts = end;
    return rc;
}

int ConvertPipeline::endGraphInput(Lane& lane) {
    // The end's time lets the frame-rate filter give the last frame its full length.
    int rc = lane.endPts != AV_NOPTS_VALUE ? lane.graph.close(lane.endPts) : lane.graph.push(nullptr);
    if (rc < 0 && rc != AVERROR_EOF)
        return EngineLog::failure("end filter input", rc);
    return 0;
}

int ConvertPipeline::filterFrame(Lane& lane, AVFrame* frame) {
    const bool video = lane.type == AVMEDIA_TYPE_VIDEO;
    if (video ? !sameVideo(lane.videoFormat, frame) : !sameAudio(lane.audioFormat, frame)) {
        // The stream changed shape mid-way: finish what the old graph holds, then build one for the new shape
        // with the same output, so the encoder never sees the change.
        int rc = endGraphInput(lane);
        if (rc >= 0)
            rc = pullGraph(lane);
        if (rc < 0)
            return rc;
        if (video) {
            lane.videoFormat.width = frame->width;
            lane.videoFormat.height = frame->height;
            lane.videoFormat.pixelFormat = static_cast<AVPixelFormat>(frame->format);
        } else {
            lane.audioFormat.sampleRate = frame->sample_rate;
            lane.audioFormat.sampleFormat = static_cast<AVSampleFormat>(frame->format);
            lane.audioFormat.channels = frame->ch_layout.nb_channels;
            lane.audioFormat.channelMask = channelMask(frame->ch_layout);
        }
        if ((rc = buildGraph(lane)) < 0)
            return rc;
    }
    int rc = lane.graph.push(frame);
    if (rc < 0)
        return EngineLog::failure("filter", rc);
    return pullGraph(lane);
}

int ConvertPipeline::pullGraph(Lane& lane) {
    FramePtr filtered = makeFrame();
    int rc;
    while ((rc = lane.graph.pull(filtered.get())) >= 0) {
        rc = encodeFrame(lane, filtered.get());
        av_frame_unref(filtered.get());
        if (rc < 0)
            return rc;
    }
    return wanted(rc) ? 0 : EngineLog::failure("filter", rc);
}

} // namespace mediacore
