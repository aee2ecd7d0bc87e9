/*
 * Decodes one audio stream packet by packet and hands the samples to the output's buffer. Each
 * decoded frame goes through receive(): while a seek is pending it is trimmed to the target, then
 * ensureGraph() builds or reuses the filter graph for the current edits and frame format, and
 * pullSamples() drains the graph into the buffer under the current serial. beginSeek() and reset()
 * drop the graph, so the next graph's time 0 is the first sample kept after them. After a null
 * packet or the decoder's end, decode() does nothing more until reset().
 */
#include "AudioStage.h"

#include "AudioSampleBuffer.h"
#include "PacketDecoding.h"
#include "base/EngineLog.h"
#include "read/Demuxer.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

AudioStage::AudioStage(const mediacore::Demuxer& demuxer, int streamIndex, AudioSampleBuffer& buffer)
    : _demuxer(demuxer), _stream(streamIndex), _buffer(buffer) {}

// The decoder is opened here; the graph is not built until the first frame, because it needs that
// frame's rate, format and layout.
int AudioStage::open(const mediacore::AudioTarget& target) {
    _target = target;
    return _decoder.open(_demuxer.stream(_stream), 1);
}

void AudioStage::setEdits(std::shared_ptr<const mediacore::ConvertSettings> edits, uint64_t version) {
    _edits = std::move(edits);
    _editsVersion = version;
}

void AudioStage::reset() {
    _decoder.reset();
    _graph = mediacore::FilterGraph();
    _graphVersion = 0;
    _seeking = false;
    _decodedEndUs = INT64_MIN;
    _finished = false;
}

// The cut keeps everything from the target to the end. Dropping the graph makes the next one start
// at the first sample that survives the cut.
void AudioStage::beginSeek(int64_t targetUs) {
    _seeking = true;
    _cut = mediacore::ExactCut(_demuxer.stream(_stream)->time_base, _demuxer.toTicks(_stream, targetUs), INT64_MAX);
    _graph = mediacore::FilterGraph();
    _graphVersion = 0;
}

int AudioStage::decode(const AVPacket* packet) {
    if (_finished || !_decoder.isOpen())
        return 0;
    const int pulled = PacketDecoding::decode(
        _decoder, packet, [this](mediacore::FramePtr frame) { receive(std::move(frame)); }, "playback: decode audio",
        _demuxer.path());
    // End of stream, from the decoder or from a null packet: a null push drains what the graph
    // still holds, and then the buffer is told that this serial's sound is complete.
    if (pulled == AVERROR_EOF || !packet) {
        if (_graph.isOpen() && _graph.push(nullptr) >= 0)
            pullSamples();
        _buffer.markEnded(_serial);
        _finished = true;
    }
    return 0;
}

void AudioStage::receive(mediacore::FramePtr frame) {
    // The cut returns nothing while a whole frame lies before the target. The first frame it
    // returns, possibly trimmed, ends the seek.
    if (_seeking) {
        frame = _cut.cutAudio(std::move(frame));
        if (!frame)
            return;
        _seeking = false;
    }
    // Example: pts at 2 s with 1024 samples at 48000 Hz gives 2,000,000 + 21,333 = 2,021,333 µs.
    if (frame->pts != AV_NOPTS_VALUE && frame->sample_rate > 0)
        _decodedEndUs =
            _demuxer.toMicroseconds(_stream, frame->pts) + av_rescale(frame->nb_samples, 1000000, frame->sample_rate);
    if (ensureGraph(frame.get()) < 0)
        return;
    // The frame is shifted so that the graph sees times from its own origin. The shift is clamped
    // at 0, so the music's timeline never starts before the graph does.
    if (frame->pts != AV_NOPTS_VALUE)
        frame->pts = std::max<int64_t>(0, frame->pts - _demuxer.toTicks(_stream, _graphOriginUs));
    if (int rc = _graph.push(frame.get()); rc < 0) {
        mediacore::EngineLog::failure("playback: filter audio", rc, _demuxer.path());
        // On a push failure the graph is dropped, so the next frame rebuilds it; the failed
        // frame's sound is lost.
        _graph = mediacore::FilterGraph();
        _graphVersion = 0;
        return;
    }
    pullSamples();
}

int AudioStage::ensureGraph(const AVFrame* frame) {
    // The graph is reused only while the edits and the frame's rate, format and channel count are
    // all unchanged. Any other frame triggers a rebuild, with its own time as the new origin.
    if (_graph.isOpen() && _graphVersion == _editsVersion && frame->sample_rate == _graphRate &&
        frame->format == _graphFormat && frame->ch_layout.nb_channels == _graphChannels)
        return 0;
    const AVStream* stream = _demuxer.stream(_stream);
    mediacore::AudioFrameFormat source;
    source.sampleRate = frame->sample_rate;
    source.sampleFormat = static_cast<AVSampleFormat>(frame->format);
    source.channels = frame->ch_layout.nb_channels;
    // A channel mask exists only for the native channel order; for any other order it is passed as
    // 0.
    source.channelMask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
    source.timeBase = stream->time_base;
    // The graph's time 0 is its first sample's time, as an export's is its cut's start: music is mixed sample by
    // sample from there.
    const int64_t originUs = frame->pts != AV_NOPTS_VALUE ? _demuxer.toMicroseconds(_stream, frame->pts) : 0;
    auto build = [&](const mediacore::ConvertSettings& edits) {
        mediacore::ConvertSettings placed = edits;
        placed.cutStartUs = originUs;
        // Without the main sound the music plays alone, over the main sound's silence.
        if (placed.mainAudioDisabled)
            placed.mainAudioVolume = 0;
        mediacore::FilterGraph graph;
        int rc = graph.open(mediacore::FilterGraphBuilder(placed).audio(source, _target), 1);
        if (rc >= 0)
            _graph = std::move(graph);
        return rc;
    };
    int rc = -1;
    // An edits version that failed once is not tried again for every frame. Until new edits
    // arrive, the graph is built without edits, so the file's sound still plays.
    if (_edits && _failedVersion != _editsVersion) {
        rc = build(*_edits);
        if (rc < 0) {
            _failedVersion = _editsVersion;
            mediacore::EngineLog::failure("playback: apply sound edits", rc, _demuxer.path());
        }
    }
    if (rc < 0)
        rc = build(mediacore::ConvertSettings());
    // When even the plain graph fails, the frame is dropped and the next frame tries again.
    if (rc < 0) {
        _graph = mediacore::FilterGraph();
        return rc;
    }
    _graphVersion = _editsVersion;
    _graphOriginUs = originUs;
    _graphRate = frame->sample_rate;
    _graphFormat = frame->format;
    _graphChannels = frame->ch_layout.nb_channels;
    return 0;
}

void AudioStage::pullSamples() {
    mediacore::FramePtr out = mediacore::makeFrame();
    const AVRational timeBase = av_buffersink_get_time_base(_graph.sink());
    // Drains every frame the graph has ready; one frame object is reused, emptied after each push.
    // Only data[0] is read, which holds for the single packed sample format the target names.
    while (_graph.pull(out.get()) >= 0) {
        const int bytes = av_samples_get_buffer_size(nullptr, out->ch_layout.nb_channels, out->nb_samples,
                                                     static_cast<AVSampleFormat>(out->format), 1);
        // Example: origin 5,000,000 µs and out pts 48000 in a 1/48000 time base give 6,000,000 µs.
        const int64_t ptsUs =
            _graphOriginUs + (out->pts != AV_NOPTS_VALUE ? av_rescale_q(out->pts, timeBase, AV_TIME_BASE_Q) : 0);
        if (bytes > 0)
            _buffer.push(out->data[0], static_cast<size_t>(bytes), ptsUs, _serial);
        av_frame_unref(out.get());
    }
}
