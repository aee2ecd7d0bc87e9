/*
 * Makes the music-only sound for the current seek serial. setEdits and beginSeek decide whether
 * anything is left to make, and beginSeek drops the graph. produce then builds a source-less sound
 * graph when none is open or the edits' version moved on, pulls one frame, and pushes it into the
 * buffer stamped with file time. It also advances the made-so-far position.
 */
#include "MusicOnlyStage.h"

#include "AudioSampleBuffer.h"
#include "base/EngineLog.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

MusicOnlyStage::MusicOnlyStage(AudioSampleBuffer& buffer, const mediacore::AudioTarget& target, int64_t durationUs)
    : _buffer(buffer), _target(target), _durationUs(durationUs) {}

void MusicOnlyStage::setEdits(std::shared_ptr<const mediacore::ConvertSettings> edits, uint64_t version) {
    _edits = std::move(edits);
    _editsVersion = version;
    // Already finished when there are no edits, no music, or the sound made so far reaches the
    // file's length.
    _finished = !_edits || _edits->music.empty() || _madeUs >= _durationUs;
}

void MusicOnlyStage::beginSeek(int64_t targetUs) {
    _madeUs = targetUs;
    // An empty graph makes ensureGraph build a new one starting at targetUs.
    _graph = mediacore::FilterGraph();
    _graphVersion = 0;
    _finished = !_edits || _edits->music.empty() || targetUs >= _durationUs;
}

int MusicOnlyStage::ensureGraph() {
    if (_graph.isOpen() && _graphVersion == _editsVersion)
        return 0;
    // A new graph starts where the sound made so far ends: its time 0, as an export's cut start.
    mediacore::ConvertSettings placed = *_edits;
    placed.cutStartUs = _madeUs;
    mediacore::AudioTarget target = _target;
    // The graph makes only what is left: a 10 s file with 4 s made gets a 6 s target.
    target.lengthUs = _durationUs - _madeUs;
    mediacore::FilterGraph graph;
    if (int rc = graph.open(mediacore::FilterGraphBuilder(placed).audioWithoutSource(target), 1); rc < 0)
        return rc;
    _graph = std::move(graph);
    _graphVersion = _editsVersion;
    _graphOriginUs = _madeUs;
    return 0;
}

bool MusicOnlyStage::produce() {
    if (_finished)
        return false;
    if (ensureGraph() < 0) {
        _finished = true;
        // Marking the end under the current serial tells the buffer's reader no more sound comes
        // for this seek.
        _buffer.markEnded(_serial);
        return false;
    }
    mediacore::FramePtr out = mediacore::makeFrame();
    const int rc = _graph.pull(out.get());
    if (rc < 0) {
        if (rc != AVERROR_EOF)
            mediacore::EngineLog::failure("playback: make music", rc);
        _finished = true;
        _buffer.markEnded(_serial);
        return false;
    }
    const AVRational timeBase = av_buffersink_get_time_base(_graph.sink());
    // Graph times count from its origin: origin 4 000 000 µs plus pts 48 000 in 1/48000 gives 5
    // 000 000 µs; a frame without pts sits at the origin.
    const int64_t ptsUs =
        _graphOriginUs + (out->pts != AV_NOPTS_VALUE ? av_rescale_q(out->pts, timeBase, AV_TIME_BASE_Q) : 0);
    const int bytes = av_samples_get_buffer_size(nullptr, out->ch_layout.nb_channels, out->nb_samples,
                                                 static_cast<AVSampleFormat>(out->format), 1);
    if (bytes > 0)
        _buffer.push(out->data[0], static_cast<size_t>(bytes), ptsUs, _serial);
    if (out->sample_rate > 0)
        _madeUs = ptsUs + av_rescale(out->nb_samples, 1000000, out->sample_rate);
    return true;
}
