#include "FurtherTracks.h"

#include "base/EngineLog.h"
#include "read/Demuxer.h"
#include "read/PictureRange.h"
#include "write/CodecCatalog.h"
#include "write/Muxer.h"
#include "write/SizeBudget.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>

namespace mediacore {

namespace {
// How far before a range the events shown into it are looked for: a subtitle shows for seconds, seldom longer.
constexpr int64_t kLeadInUs = 30'000'000;

bool holdsAttachments(const AVOutputFormat* container) {
    return container && (std::strcmp(container->name, "matroska") == 0 || std::strcmp(container->name, "webm") == 0);
}
} // namespace

int FurtherTracks::open(const Demuxer& source, const std::vector<int>& streams, bool chapters, int64_t fromUs,
                        int64_t toUs, int64_t atUs, Muxer& muxer) {
    _container = muxer.format();
    for (int index : streams) {
        const AVStream* stream = source.stream(index);
        const int output = muxer.addCopiedStream(stream);
        if (output < 0)
            return output;
        copyTags(stream, muxer.stream(output));
        // An attachment (a font) has no packets: it goes with the header.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_ATTACHMENT)
            continue;
        _fromUs = fromUs;
        Track track;
        track.source = index;
        track.output = output;
        track.sound = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        setRange(source, track, fromUs, toUs, atUs);
        _tracks.push_back(std::move(track));
    }
    return chapters ? copyChapters(source, fromUs, toUs, atUs, muxer.context()) : 0;
}

int FurtherTracks::writeLeadIn(const Demuxer& source, Muxer& muxer) {
    bool subtitles = false;
    for (const Track& track : _tracks)
        subtitles = subtitles || !track.sound;
    if (!subtitles || _fromUs <= 0)
        return 0;
    Demuxer reader;
    if (int rc = reader.open(source.path()); rc < 0)
        return rc;
    for (unsigned i = 0; i < reader.context()->nb_streams; ++i) {
        const Track* mine = nullptr;
        for (const Track& track : _tracks)
            if (track.source == static_cast<int>(i) && !track.sound)
                mine = &track;
        if (!mine)
            reader.context()->streams[i]->discard = AVDISCARD_ALL;
    }
    if (int rc = _fromUs > kLeadInUs ? reader.seek(_fromUs - kLeadInUs) : reader.rewind(); rc < 0)
        return rc;
    PacketPtr packet = makePacket();
    if (!packet)
        return EngineLog::failure("copy further tracks", AVERROR(ENOMEM));
    for (;;) {
        const int rc = reader.read(packet.get());
        if (rc < 0)
            return Demuxer::endsReading(rc) ? 0 : rc;
        const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (start != AV_NOPTS_VALUE && reader.toMicroseconds(packet->stream_index, start) >= _fromUs)
            return 0;
        // Only the events that show into the range are written (RangeCopy drops the rest); the reading of the
        // range meets them again at the same time, and passes them over as written.
        for (Track& track : _tracks)
            if (track.source == packet->stream_index && !track.sound) {
                RangeCopy copied = track.copied;
                RangeCopy::Verdict verdict;
                copied.take(packet.get(), verdict);
                if (verdict == RangeCopy::Verdict::Write) {
                    packet->pts += track.atTicks;
                    packet->dts += track.atTicks;
                    track.lastDtsUs = av_rescale_q(packet->dts, track.timeBase, AV_TIME_BASE_Q);
                    if (int written = muxer.write(packet.get(), track.output, track.timeBase); written < 0)
                        return written;
                }
            }
        av_packet_unref(packet.get());
    }
}

void FurtherTracks::setRange(const Demuxer& source, Track& track, int64_t fromUs, int64_t toUs, int64_t atUs) const {
    const AVStream* stream = source.stream(track.source);
    track.timeBase = stream->time_base;
    track.copied = RangeCopy(stream, PictureRange::edgeTicks(source, track.source, fromUs),
                             PictureRange::edgeTicks(source, track.source, toUs),
                             CodecCatalog::hidesLeadingPackets(_container, stream->codecpar), false);
    // Sound beside the main sound is cut as that is: PCM and lossless sound at the sample, frames by their middle.
    if (track.sound && SoundCopyCut::cuts(_container, stream->codecpar))
        track.copied.cutSound(
            SoundCopyCut(stream, source.originUs(), fromUs, toUs >= source.durationUs() ? INT64_MAX : toUs));
    track.atTicks = av_rescale_q(atUs, AV_TIME_BASE_Q, stream->time_base);
    track.done = false;
}

void FurtherTracks::moveTo(const Demuxer& source, int64_t fromUs, int64_t toUs, int64_t atUs) {
    for (Track& track : _tracks)
        setRange(source, track, fromUs, toUs, atUs);
    _fromUs = fromUs;
    _ahead.reset();
    _sourceEnded = false;
}

int FurtherTracks::pump(Demuxer& source, Muxer& muxer, int64_t untilUs) {
    for (;;) {
        bool open = false;
        for (const Track& track : _tracks)
            open = open || !track.done;
        if (!open || (_sourceEnded && !_ahead))
            return 0;
        if (!_ahead) {
            PacketPtr packet = makePacket();
            if (!packet)
                return EngineLog::failure("copy further tracks", AVERROR(ENOMEM));
            const int rc = source.read(packet.get());
            if (rc < 0) {
                // A damaged end ends these tracks as it ends the pictures.
                _sourceEnded = true;
                return Demuxer::endsReading(rc) ? 0 : rc;
            }
            if (!takes(packet->stream_index))
                continue;
            _ahead = std::move(packet);
        }
        const AVPacket* packet = _ahead.get();
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (time != AV_NOPTS_VALUE && untilUs != INT64_MAX) {
            // Where it falls on the output: the range's start on the output's atTicks.
            for (const Track& track : _tracks)
                if (track.source == packet->stream_index &&
                    av_rescale_q(time - track.copied.startTicks() + track.atTicks, track.timeBase, AV_TIME_BASE_Q) >
                        untilUs)
                    return 0;
        }
        PacketPtr taken = std::move(_ahead);
        if (int rc = copy(taken.get(), muxer); rc < 0)
            return rc;
    }
}

bool FurtherTracks::takes(int sourceStream) const {
    for (const Track& track : _tracks)
        if (track.source == sourceStream)
            return true;
    return false;
}

int FurtherTracks::copy(AVPacket* packet, Muxer& muxer) {
    for (Track& track : _tracks) {
        if (track.source != packet->stream_index || track.done)
            continue;
        RangeCopy::Verdict verdict;
        if (int rc = track.copied.take(packet, verdict); rc < 0 || verdict == RangeCopy::Verdict::Drop)
            return rc;
        if (verdict == RangeCopy::Verdict::RangeEnd) {
            track.done = true;
            return 0;
        }
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += track.atTicks;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += track.atTicks;
        if (!_holding)
            return write(track, packet, muxer);
        const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (start == AV_NOPTS_VALUE)
            return write(track, packet, muxer);
        const int64_t end = start + std::max<int64_t>(packet->duration, 0);
        const int64_t sourceEnd = end - track.atTicks + track.copied.startTicks();
        track.readEndTicks = track.readEndTicks == AV_NOPTS_VALUE ? sourceEnd : std::max(track.readEndTicks, sourceEnd);
        Held held;
        held.packet = makePacket();
        if (!held.packet)
            return EngineLog::failure("copy further tracks", AVERROR(ENOMEM));
        av_packet_move_ref(held.packet.get(), packet);
        held.track = static_cast<size_t>(&track - _tracks.data());
        held.startUs = av_rescale_q(start, track.timeBase, AV_TIME_BASE_Q);
        held.endUs = av_rescale_q(end, track.timeBase, AV_TIME_BASE_Q);
        _held.push_back(std::move(held));
        return 0;
    }
    return 0;
}

int FurtherTracks::write(Track& track, AVPacket* packet, Muxer& muxer) {
    // The empty, timeless event an MP4 writer closes a timed-text track with: where it falls inside a join, the
    // writer fills the gap to the next event with an empty one of its own at the same time; at the end it writes
    // its own again.
    if (muxer.stream(track.output)->codecpar->codec_id == AV_CODEC_ID_MOV_TEXT && packet->duration <= 0 &&
        (packet->size < 2 || AV_RB16(packet->data) == 0)) {
        av_packet_unref(packet);
        return 0;
    }
    // Where two ranges meet (a join), the packet covering the first's end may reach past the second's first:
    // a track's times keep rising.
    const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const int64_t dtsUs = dts != AV_NOPTS_VALUE ? av_rescale_q(dts, track.timeBase, AV_TIME_BASE_Q) : INT64_MIN;
    if (dtsUs != INT64_MIN && track.lastDtsUs != INT64_MIN && dtsUs <= track.lastDtsUs) {
        av_packet_unref(packet);
        return 0;
    }
    if (dtsUs != INT64_MIN)
        track.lastDtsUs = dtsUs;
    const int rc = muxer.write(packet, track.output, track.timeBase);
    return rc < 0 ? rc : 0;
}

bool FurtherTracks::releases(const Held& held, int64_t untilUs, bool last) const {
    // A packet of sound cannot be cut: one that runs past the end is the next piece's first. A subtitle event
    // waits until the output is known to hold it whole, or ends there (and the event is cut to the end).
    return _tracks[held.track].sound || !last ? held.endUs <= untilUs : held.startUs < untilUs;
}

FurtherTracks::Room FurtherTracks::heldUntil(int64_t untilUs) const {
    Room room;
    for (const Held& held : _held)
        if (releases(held, untilUs, false)) {
            room.bytes += held.packet->size;
            ++room.packets;
        }
    return room;
}

int FurtherTracks::release(int64_t untilUs, bool last, Muxer& muxer, SizeBudget& budget) {
    std::deque<Held> kept;
    int rc = 0;
    for (Held& held : _held) {
        if (rc < 0 || !releases(held, untilUs, last)) {
            if (!last)
                kept.push_back(std::move(held));
            continue;
        }
        AVPacket* packet = held.packet.get();
        Track& track = _tracks[held.track];
        if (last && !track.sound && packet->duration > 0 && held.endUs > untilUs)
            packet->duration =
                std::max<int64_t>(av_rescale_q(untilUs, AV_TIME_BASE_Q, track.timeBase) - packet->pts, 1);
        if (!budget.fits(packet->size)) {
            // The rest would not fit either: the tracks end with what is written.
            _held.clear();
            return 0;
        }
        budget.add(packet->size);
        rc = write(track, packet, muxer);
    }
    _held = std::move(kept);
    return rc;
}

int64_t FurtherTracks::soundReadUs(const Demuxer& source) const {
    int64_t reached = INT64_MAX;
    for (const Track& track : _tracks) {
        // A track that ended before the range has nothing to give in it.
        if (!track.sound || track.done || source.streamEndUs(track.source) <= _fromUs)
            continue;
        if (track.readEndTicks == AV_NOPTS_VALUE) {
            reached = INT64_MIN;
            continue;
        }
        // A track that ends before the pictures has nothing more to give once read to the end its stream states.
        if (source.toMicroseconds(track.source, track.readEndTicks) >= source.streamEndUs(track.source))
            continue;
        reached = std::min(reached, av_rescale_q(track.readEndTicks - track.copied.startTicks() + track.atTicks,
                                                 track.timeBase, AV_TIME_BASE_Q));
    }
    return reached;
}

bool FurtherTracks::soundDone() const {
    for (const Track& track : _tracks)
        if (track.sound && !track.done)
            return false;
    return true;
}

std::vector<int> FurtherTracks::streams(const Demuxer& source, const AVOutputFormat* container, int video,
                                        int mainAudio, bool otherSound) {
    std::vector<int> found;
    const AVFormatContext* context = source.context();
    if (!context || !container)
        return found;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const int index = static_cast<int>(i);
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        if (index == video || index == mainAudio || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        bool carried = false;
        switch (par->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
            // A track whose header leaves its shape unknown cannot be written; a damaged one is the main sound's
            // concern only when it is the main sound.
            carried = otherSound && par->sample_rate > 0 && par->ch_layout.nb_channels > 0 &&
                      index != source.damagedSoundStream() && !source.soundUnreadable(index) &&
                      CodecCatalog::accepts(container, par->codec_id);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            carried = par->codec_id != AV_CODEC_ID_NONE && CodecCatalog::accepts(container, par->codec_id);
            break;
        case AVMEDIA_TYPE_ATTACHMENT:
            carried = holdsAttachments(container) && par->extradata_size > 0;
            break;
        default:
            break;
        }
        if (carried)
            found.push_back(index);
    }
    return found;
}

void FurtherTracks::copyTags(const AVStream* source, AVStream* output) {
    // Only what names the track: the source's other tags (a Matroska track's DURATION) describe the source's
    // length, not the output's.
    for (const char* key : {"language", "title", "filename", "mimetype"})
        if (const AVDictionaryEntry* entry = av_dict_get(source->metadata, key, nullptr, 0))
            av_dict_set(&output->metadata, key, entry->value, 0);
    output->disposition = source->disposition;
}

int FurtherTracks::copyChapters(const Demuxer& source, int64_t fromUs, int64_t toUs, int64_t atUs,
                                AVFormatContext* output) {
    const AVFormatContext* context = source.context();
    if (!context)
        return 0;
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter* chapter = context->chapters[i];
        const int64_t startUs = av_rescale_q(chapter->start, chapter->time_base, AV_TIME_BASE_Q) - source.originUs();
        const int64_t endUs = av_rescale_q(chapter->end, chapter->time_base, AV_TIME_BASE_Q) - source.originUs();
        if (endUs <= fromUs || startUs >= toUs)
            continue;
        // The range's start opens the chapter it falls in; its end closes the one that runs on.
        const int64_t from = std::max(startUs, fromUs) - fromUs + atUs;
        const int64_t to = std::min(endUs, toUs) - fromUs + atUs;
        auto* copy = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!copy)
            return EngineLog::failure("copy chapters", AVERROR(ENOMEM));
        copy->id = static_cast<int64_t>(output->nb_chapters) + 1;
        copy->time_base = AVRational{1, 1000000};
        copy->start = from;
        copy->end = to;
        av_dict_copy(&copy->metadata, chapter->metadata, 0);
        // The context frees its chapters (and their tags) with itself.
        AVChapter** grown =
            static_cast<AVChapter**>(av_realloc_array(output->chapters, output->nb_chapters + 1, sizeof(AVChapter*)));
        if (!grown) {
            av_dict_free(&copy->metadata);
            av_free(copy);
            return EngineLog::failure("copy chapters", AVERROR(ENOMEM));
        }
        output->chapters = grown;
        output->chapters[output->nb_chapters++] = copy;
    }
    return 0;
}

} // namespace mediacore
