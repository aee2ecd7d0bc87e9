#include "Demuxer.h"

// The demuxer's seeking and reading: seeks, rewinds, the next packet with its times mended, and where the content
// ends. Opening the file and what it holds are in Demuxer.cpp.

#include "StreamRecords.h"
#include "base/EngineLog.h"
#include "base/FileAccess.h"
#include "read/mends/AviStreamHeaders.h"
#include "read/mends/CinepakKeyFrames.h"
#include "read/mends/Mp4ReadablePictures.h"
#include "read/mends/Mp4TrackClocks.h"
#include "read/mends/MxfEditRates.h"
#include "read/mends/SoundClocks.h"
#include "read/mends/SteppedBackEnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mediacore {

namespace {
// Sound codecs whose every packet is one frame of a fixed number of samples (frame_size). Opus and Vorbis vary theirs;
// PCM's packets hold any number of samples.
bool oneFixedFramePerPacket(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
        return true;
    default:
        return false;
    }
}
} // namespace

int Demuxer::seekQuietly(int64_t timeUs) {
    int64_t target = timeUs + _originUs;
    // A seek led by the default stream (the video) sets every other stream to that stream's landing. Before its
    // first key frame it lands there, and a stream that starts earlier (sound that leads the pictures) would lose
    // what it holds before it: the stream that starts first leads such a seek instead.
    const int leader = beforeFirstKeyFrame(timeUs) ? leadingStream() : -1;
    if (leader >= 0) {
        const int64_t ticks = av_rescale_q(target, AV_TIME_BASE_Q, _context->streams[leader]->time_base);
        if (avformat_seek_file(_context.get(), leader, INT64_MIN, ticks, ticks, 0) >= 0)
            return 0;
    }
    int rc = avformat_seek_file(_context.get(), -1, INT64_MIN, target, target, 0);
    if (rc < 0) {
        // Some demuxers only seek backwards by key frame through the older call.
        rc = av_seek_frame(_context.get(), -1, target, AVSEEK_FLAG_BACKWARD);
    }
    return rc;
}

int Demuxer::leadingStream() const {
    const auto firstUs = [](AVStream* stream) {
        const AVIndexEntry* first =
            avformat_index_get_entries_count(stream) > 0 ? avformat_index_get_entry(stream, 0) : nullptr;
        return first && first->timestamp != AV_NOPTS_VALUE
                   ? av_rescale_q(first->timestamp, stream->time_base, AV_TIME_BASE_Q)
                   : INT64_MAX;
    };
    const int fallback = av_find_default_stream_index(_context.get());
    if (fallback < 0)
        return -1;
    int leader = -1;
    int64_t leaderUs = firstUs(_context->streams[fallback]);
    for (unsigned i = 0; i < _context->nb_streams; ++i) {
        const int64_t us = firstUs(_context->streams[i]);
        if (us < leaderUs) {
            leaderUs = us;
            leader = static_cast<int>(i);
        }
    }
    return leader;
}

bool Demuxer::beforeFirstKeyFrame(int64_t timeUs) const {
    const int index = av_find_default_stream_index(_context.get());
    if (index < 0)
        return false;
    AVStream* stream = _context->streams[index];
    return avformat_index_get_entries_count(stream) > 0 &&
           av_index_search_timestamp(stream, toTicks(index, timeUs), AVSEEK_FLAG_BACKWARD) < 0;
}

int Demuxer::seek(int64_t timeUs) {
    forgetJumps();
    _atStart = false;
    _readStartUs = timeUs + _originUs;
    restartUntimed(timeUs);
    _oggLastPages.restart();
    // Where a stream's timestamps stand still, its times are counted from the file's start: reading starts there,
    // and the reader passes over what comes before the target.
    // A chained Ogg file's pages state times within their own link, so a seek by time lands in the wrong one. The
    // index of a WavPack file whose blocks state the wrong times sends a seek to the wrong block, as does a Matroska
    // file's whose clusters were set back.
    if (_stalled.any() || _chained || _wavPackBlocks.misplaced() || _steppedBack.clustersSetBack())
        return rewind();
    if (_untimedPictures) {
        const int rc = _untimedKeys.seek(*this, timeUs, _heldPacket);
        _readStartUs = timeUs + _originUs;
        return rc;
    }
    // Past a jump of the file's clock the target lies that much later on it; the streams' times are brought back by
    // as much, as they were when the file was read from its start.
    const int64_t jumped = jumpedBeforeUs(timeUs);
    _streamShiftUs.assign(_openedStreams, -jumped);
    int rc = seekQuietly(timeUs + jumped);
    if (rc >= 0 && _context->iformat && std::string_view(_context->iformat->name).starts_with("matroska,")) {
        const int mended = _cues.mend(*_context);
        if (mended < 0)
            return mended;
        if (mended > 0)
            rc = seekQuietly(timeUs + jumped);
        // Clusters moved within the file lie before the place of their time: read from the start, in order of time.
        const int keyed = av_find_default_stream_index(_context.get());
        if (rc >= 0 && _cues.outOfOrder() && keyed >= 0) {
            const int64_t key = _cues.keyAtOrBefore(keyed, toTicks(keyed, timeUs + jumped));
            if ((rc = rewind()) >= 0 && key != AV_NOPTS_VALUE)
                _movedClusters.passOverBefore(av_rescale_q(key, stream(keyed)->time_base, AV_TIME_BASE_Q));
        }
    }
    // A target before the first key frame of the index (an AVI whose first video chunks are dropped frames or
    // placeholders) has nowhere to land, and the reader would stay where it stood: the file's start leads there.
    if (rc < 0 && beforeFirstKeyFrame(timeUs))
        rc = rewind();
    if (rc < 0) {
        EngineLog::failure("seek", rc, _path);
        // A video stream the file holds no packet of (its blocks name another track) leaves a seek nowhere to land,
        // and FFmpeg's refusal reads as a permission error: the cause is that the video cannot be read.
        const int video = firstVideoStream();
        if (video >= 0 && avformat_index_get_entries_count(_context->streams[video]) == 0)
            return EngineLog::failure("seek", AVERROR_INVALIDDATA, "no packet of its video is found: " + _path);
        return rc;
    }
    return 0;
}

int Demuxer::rewind() {
    forgetJumps();
    restartUntimed(0);
    _stalled.restart();
    // Nothing read yet: the packets the probe read ahead are still queued, and reading goes on from the first.
    if (_atStart)
        return 0;
    // A seek to a time every packet of a stream shares lands on any of them; in a chained Ogg file the reader has
    // taken the later links' stream set-ups for the first's; a program stream of untimed key pictures read again
    // from its first byte loses the times of every picture (FFmpeg's reader knows them only as it first read them);
    // a WavPack file's index holds the damaged times its blocks stated, and a seek to 0 lands on the last of them.
    if (_stalled.any() || _chained || _untimedPictures || _wavPackBlocks.misplaced())
        return reopen();
    // A seek by time lands on a key frame at or before the start time; a program or transport stream starts
    // anywhere, often with pictures shown before its first key frame's time, and such a seek misses them (or
    // finds no key frame that early and lands a group later). Reading from the first byte misses nothing.
    const AVInputFormat* format = _context->iformat;
    const bool fromFirstByte =
        format && (format->flags & (AVFMT_TS_DISCONT | AVFMT_NOTIMESTAMPS)) && !(format->flags & AVFMT_NO_BYTE_SEEK);
    if (fromFirstByte && av_seek_frame(_context.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0) {
        _atStart = true;
        return 0;
    }
    // A Matroska seek passes over every block timed before the cue it lands on, and a block whose time is
    // unknown or before 0 (sound stamped seconds before the pictures) always is. Where the streams start far apart
    // (pictures whose timestamps were all moved a day ahead of their sound), a seek by time lands on the default
    // stream's first key frame, and the demuxer sends the other streams there too. In both, the file opened again
    // gives every packet from its first.
    const bool matroska = format && std::string_view(format->name).starts_with("matroska,");
    if (!matroska && !startsFarApart() && seekQuietly(0) >= 0) {
        _atStart = true;
        return 0;
    }
    return reopen();
}

int Demuxer::reopen() {
    // The streams a reader left out stay left out.
    std::vector<AVDiscard> discards;
    for (unsigned i = 0; i < _openedStreams; ++i)
        discards.push_back(_context->streams[i]->discard);
    const std::string path = _path;
    const int rc = openContext(path, _stop.load(), !_headerOnly);
    if (rc >= 0 && _openedStreams == discards.size())
        for (unsigned i = 0; i < _openedStreams; ++i)
            _context->streams[i]->discard = discards[i];
    return rc;
}

int64_t Demuxer::tracksEndUs() const {
    int64_t end = 0;
    const std::vector<bool> counted = countedStreams();
    for (unsigned i = 0; i < _context->nb_streams; ++i) {
        const AVStream* s = _context->streams[i];
        if (!counted[i])
            continue;
        if (s->duration == AV_NOPTS_VALUE)
            return INT64_MAX;
        const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        end = std::max(end, toMicroseconds(static_cast<int>(i), start + s->duration));
    }
    return end;
}

bool Demuxer::startsFarApart() const {
    int64_t earliest = INT64_MAX, latest = INT64_MIN;
    const std::vector<bool> counted = countedStreams();
    for (unsigned i = 0; i < _context->nb_streams; ++i) {
        const AVStream* s = _context->streams[i];
        if (!counted[i] || s->start_time == AV_NOPTS_VALUE)
            continue;
        const int64_t startUs = av_rescale_q(s->start_time, s->time_base, AV_TIME_BASE_Q);
        earliest = std::min(earliest, startUs);
        latest = std::max(latest, startUs);
    }
    return earliest != INT64_MAX && latest - earliest > kForwardJumpUs;
}

std::vector<bool> Demuxer::countedStreams() const {
    std::vector<bool> counted(_context->nb_streams, false);
    for (int index : videoStreams())
        counted[index] = true;
    for (int index : audioStreams())
        counted[index] = true;
    return counted;
}

int64_t Demuxer::endOf(const AVPacket* packet, const std::vector<bool>& counted) const {
    const int index = packet->stream_index;
    const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (index >= static_cast<int>(counted.size()) || !counted[index] || time == AV_NOPTS_VALUE ||
        (packet->flags & AV_PKT_FLAG_CORRUPT))
        return -1;
    int64_t duration = std::max<int64_t>(0, packet->duration);
    const AVStream* stream = _context->streams[index];
    if (duration == 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        // A picture whose packet carries no length (as an .mp4 the engine wrote may hold them) is shown for a frame
        // of its stream's rate: ending where it starts, the last picture would fall outside the content it ends.
        const AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
                                    ? stream->avg_frame_rate
                                    : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            duration = std::max<int64_t>(0, av_rescale_q(1, av_inv_q(rate), stream->time_base));
    }
    // A length past the whole file's declared duration by more than any jump is damaged (an MP4 picture whose time
    // delta says 2^31 ticks, 46 hours in a file of 4 s): the packet ends where it starts.
    const int64_t declaredUs = _context->duration;
    if (declaredUs > 0 && av_rescale_q(duration, stream->time_base, AV_TIME_BASE_Q) > declaredUs + kForwardJumpUs)
        duration = 0;
    return toMicroseconds(index, time + duration);
}

int64_t Demuxer::measureContentEndUs() {
    const std::vector<bool> counted = countedStreams();
    SteppedBackEnd end;
    PacketPtr packet = makePacket();
    int rc;
    while ((rc = read(packet.get())) >= 0) {
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const int64_t packetEnd = endOf(packet.get(), counted);
        if (packetEnd >= 0)
            end.add(packet->stream_index, toMicroseconds(packet->stream_index, time), packetEnd);
        av_packet_unref(packet.get());
    }
    return endsReading(rc) ? end.endUs() : rc;
}

int64_t Demuxer::tailEndUs(int64_t declaredUs) {
    if (seekQuietly(declaredUs) < 0)
        return -1;
    forgetJumps();
    const std::vector<bool> counted = countedStreams();
    int64_t end = -1;
    PacketPtr packet = makePacket();
    int rc = 0;
    for (int count = 0; count < kTailPackets && (rc = read(packet.get())) >= 0; ++count) {
        end = std::max(end, endOf(packet.get(), counted));
        av_packet_unref(packet.get());
    }
    return rc == AVERROR_EOF ? end : -1;
}

bool Demuxer::endsReading(int rc) {
    return rc == AVERROR_EOF || rc == AVERROR_INVALIDDATA;
}

int Demuxer::readFailure(int rc) {
    if (rc == AVERROR_EXIT)
        return rc;
    // Demuxers report a failed read of the file (EIO) as the end of their data more often than as an error; the
    // reader's own error state tells.
    const AVIOContext* pb = _context->pb;
    if (pb && pb->error < 0 && pb->error != AVERROR_EOF)
        return pb->error == AVERROR_EXIT ? AVERROR_EXIT : EngineLog::failure("read input", pb->error, _path);
    if (rc != AVERROR_EOF && !endsReading(rc))
        return EngineLog::failure("read input", rc, _path);
    // A file cut short while it is read ends early without any error: its size tells.
    std::error_code ec;
    const auto size = std::filesystem::file_size(_path, ec);
    if (_openedSize > 0 && (ec || static_cast<int64_t>(size) < _openedSize))
        return EngineLog::failure("read input", AVERROR(EIO), "the file shrank while it was read: " + _path);
    return rc;
}

int Demuxer::read(AVPacket* packet) {
    _atStart = false;
    if (_heldPacket) {
        // Read already, by a seek that read up to it (see UntimedKeyPictures).
        av_packet_move_ref(packet, _heldPacket.get());
        _heldPacket.reset();
        return 0;
    }
    int rc = _pictureOrder.read(packet, [this](AVPacket* placed) {
        return _steppedBack.read(placed, [this](AVPacket* moved) {
            return _strayTimes.read(moved, [this](AVPacket* stored) {
                return _outputTimes.read(stored, [this](AVPacket* timed) {
                    return _pastRangeEnd.read(timed, [this](AVPacket* ordered) {
                        return _movedClusters.read(ordered, [this](AVPacket* stored) { return readStored(stored); });
                    });
                });
            });
        });
    });
    if (rc < 0)
        return readFailure(rc);
    if (packet->stream_index >= static_cast<int>(_openedStreams))
        return rc;
    const AVCodecParameters* codec = stream(packet->stream_index)->codecpar;
    CinepakKeyFrames::mark(*stream(packet->stream_index), packet);
    _oggLastPages.stamp(*packet);
    _wavPackBlocks.mend(*packet);
    _stalled.stamp(*stream(packet->stream_index), *packet,
                   oneFixedFramePerPacket(codec->codec_id) ? codec->frame_size : 0);
    stampUntimed(packet);
    const AVRational timeBase = stream(packet->stream_index)->time_base;
    int64_t& expected = _nextDtsUs[packet->stream_index];
    // Where timestamps may jump, each stream's timeline is mended by itself: a clock reset moves every stream the
    // same way, but damaged timestamps (random ones) move each its own way.
    int64_t& shift = _discontinuous ? _streamShiftUs[packet->stream_index] : _jumpOffsetUs;
    // A timestamp further from 0 than any file lasts (an Ogg page's granule of 2^62 or -5 gives 10^17 ticks) cannot
    // be counted in µs at all: the packet is placed where its stream's next one is expected, as a player plays it.
    const bool unbelievableDts = !believable(packet->dts, timeBase);
    if (unbelievableDts || !believable(packet->pts, timeBase)) {
        const int64_t atUs = expected != AV_NOPTS_VALUE      ? expected
                             : _frontierUs != AV_NOPTS_VALUE ? _frontierUs
                                                             : _readStartUs;
        const int64_t ticks = av_rescale_q(atUs - shift, AV_TIME_BASE_Q, timeBase);
        if (unbelievableDts)
            packet->dts = ticks;
        if (!believable(packet->pts, timeBase))
            packet->pts = packet->dts != AV_NOPTS_VALUE ? packet->dts : ticks;
    }
    // A length as far out counts nothing either, and readers add it to the packet's time.
    if (!believable(packet->duration, timeBase))
        packet->duration = 0;
    const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (time == AV_NOPTS_VALUE)
        return rc;
    int64_t timeUs = av_rescale_q(time, timeBase, AV_TIME_BASE_Q) + shift;
    if (_discontinuous) {
        // A stream's first packet far from where the others stand (or, for the first of all, from where reading
        // started) starts there instead.
        const int64_t reference = expected != AV_NOPTS_VALUE      ? expected
                                  : _frontierUs != AV_NOPTS_VALUE ? _frontierUs
                                                                  : _readStartUs;
        const int64_t jump = timeUs - reference;
        // Right after a seek a program stream's first video packet is often the tail of a picture cut in half,
        // stamped with the next picture's time, and the reader times the packets after it from that one until
        // the file states a time again, which may be after the first key frame. In that first group of pictures a
        // step back of no more pictures than a stream reorders is that guess being put right, not a clock reset:
        // taken out, it would move every later picture.
        const int index = packet->stream_index;
        const bool guessing = _keysRead[index] < 2 && stream(index)->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        if (packet->flags & AV_PKT_FLAG_KEY)
            ++_keysRead[index];
        const int64_t mendedUs = guessing ? kReorderedPictures * StreamRecords::frameLengthUs(stream(index)) : 0;
        const bool away = expected != AV_NOPTS_VALUE
                              ? jump < -std::max(kBackwardJumpUs, mendedUs) || jump > kForwardJumpUs
                              : std::llabs(jump) > kForwardJumpUs;
        if (away) {
            if (index == _jumpsOfStream && expected != AV_NOPTS_VALUE && jump > 0)
                _timelineJumps.push_back({timeUs - jump, jump});
            shift -= jump;
            if (expected != AV_NOPTS_VALUE) {
                int64_t& takenOut = _streamTakenOutUs[packet->stream_index];
                takenOut += std::max<int64_t>(0, jump);
                _takenOutUs = std::max(_takenOutUs, takenOut);
            }
            timeUs -= jump;
        }
    } else if (_frontierUs != AV_NOPTS_VALUE && timeUs - _frontierUs > kForwardJumpUs && seesEveryStream()) {
        // No stream has anything between the furthest point read so far and this packet: the span holds no
        // picture and no sound, only a few bytes of timestamps. Filling it would cost a frame per frame time (an
        // hour's jump in a two-second file), so it is taken out and the timeline runs on. A pause in one stream
        // while another plays on (a held picture under running sound) moves the frontier and is kept.
        const int64_t jump = timeUs - _frontierUs;
        _jumpOffsetUs -= jump;
        _takenOutUs += jump;
        _lastJumpUs = jump;
        timeUs -= jump;
    } else if (!_discontinuous && _lastJumpUs > 0 && _frontierUs != AV_NOPTS_VALUE &&
               _frontierUs - timeUs > kForwardJumpUs &&
               std::llabs(timeUs + _lastJumpUs - _frontierUs) <= kForwardJumpUs) {
        // The file's timeline goes on where it was before the jump: the jump was one damaged packet (or one
        // damaged cluster of them), not a gap. What it moved stays where the jump's removal put it, just after
        // what came before; from here on nothing is taken out, so the rest of the file keeps its times.
        _jumpOffsetUs += _lastJumpUs;
        _takenOutUs -= _lastJumpUs;
        timeUs += _lastJumpUs;
        _lastJumpUs = 0;
    }
    const int64_t offset = av_rescale_q(shift, AV_TIME_BASE_Q, timeBase);
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts += offset;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts += offset;
    // A picture is shown at most a few frames after it is decoded: a presentation time before its decoding time,
    // or further after it than any jump, is a damaged timestamp, and the decoding time stands in for it. Other
    // formats keep a presentation time before the decoding time (an edit list's), and one that is more than any
    // jump after it and further than the most pictures a stream reorders (16) is damaged too: an .mp4 picture
    // stamped a day ahead would otherwise end the file there.
    if (packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE) {
        const int64_t shownAfterUs = av_rescale_q(packet->pts - packet->dts, timeBase, AV_TIME_BASE_Q);
        const int64_t reorderUs = kReorderedPictures * StreamRecords::frameLengthUs(stream(packet->stream_index));
        if (_discontinuous ? packet->pts < packet->dts || shownAfterUs > kForwardJumpUs
                           : shownAfterUs > std::max(kForwardJumpUs, reorderUs))
            packet->pts = packet->dts;
    }
    // A packet of sound in frames of a fixed size (AAC's 1024 samples) holds one frame: a length of many more is a
    // damaged sample table's (an MP4 whose sound jumps seconds ahead stretches the packet before the jump over
    // it). The timestamps still place what follows; believed, the length would stretch a piece copied around it.
    const AVCodecParameters* par = stream(packet->stream_index)->codecpar;
    if (oneFixedFramePerPacket(par->codec_id) && par->frame_size > 0 && par->sample_rate > 0) {
        const int64_t frame = av_rescale_q(par->frame_size, AVRational{1, par->sample_rate}, timeBase);
        if (frame > 0 && packet->duration > kLongestSoundFrames * frame)
            packet->duration = frame;
    }
    // A Vorbis packet gives at most 4096 samples, an Opus packet 120 ms (5760 samples): more is a damaged granule's
    // (an Ogg page of granule 0 after pages further on), and the length is not known.
    if ((par->codec_id == AV_CODEC_ID_VORBIS || par->codec_id == AV_CODEC_ID_OPUS) && par->sample_rate > 0 &&
        packet->duration > av_rescale_q(kLongestVariableSoundSamples, AVRational{1, par->sample_rate}, timeBase))
        packet->duration = 0;
    int64_t lengthUs = packet->duration > 0 ? av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q) : 0;
    // A packet that states no length (MPEG-2 video in a transport stream) is expected one frame later.
    if (_discontinuous && lengthUs == 0)
        lengthUs = StreamRecords::frameLengthUs(stream(packet->stream_index));
    expected = timeUs + lengthUs;
    if (_frontierUs == AV_NOPTS_VALUE || expected > _frontierUs)
        _frontierUs = expected;
    return rc;
}

int Demuxer::readStored(AVPacket* packet) {
    if (!_passedOver.empty()) {
        av_packet_move_ref(packet, _passedOver.front().get());
        _passedOver.pop_front();
        _unfitBlocks.passedOver(*packet);
        return 0;
    }
    const auto next = [&] {
        int rc = av_read_frame(_context.get(), packet);
        // An MP4 whose index places a sample past the file's end (a damaged chunk offset) reports the end of the
        // file at that sample, and gives the next one when asked again: the samples after it are read, not given
        // up. (The probe passes over such a sample unseen, so a reading from the first packet that never seeks
        // keeps them too.)
        if (rc == AVERROR_EOF && _context->iformat && std::string_view(_context->iformat->name).starts_with("mov,"))
            for (int skipped = 0; rc == AVERROR_EOF && skipped < kSkippedSamples; ++skipped)
                rc = av_read_frame(_context.get(), packet);
        return rc;
    };
    int rc = next();
    while (rc >= 0 && Mp4ReadablePictures::pastEnd(*_context, *packet, _readablePicturesEndUs)) {
        av_packet_unref(packet);
        rc = next();
    }
    // A transport stream's reader looks for the next packet's sync byte over 64 KB at most, and past a longer
    // stretch without one (a zeroed part of the file) gives up with EAGAIN where it stopped looking: the search
    // goes on from there, as long as it moves on through the file, so what follows the damage is read too.
    for (int64_t stoppedAt = -1; rc == AVERROR(EAGAIN) && _context->pb && avio_tell(_context->pb) > stoppedAt;) {
        stoppedAt = avio_tell(_context->pb);
        rc = av_read_frame(_context.get(), packet);
    }
    // Still nothing: the readable part ends here.
    if (rc == AVERROR(EAGAIN))
        rc = AVERROR_INVALIDDATA;
    if (rc >= 0 && _context->iformat && std::strcmp(_context->iformat->name, "mxf") == 0)
        rc = mendSwallowingPacket(packet);
    if (rc >= 0 || rc == AVERROR_EOF)
        rc = readPassedOver(packet, rc);
    const bool fileFailed = _context->pb && _context->pb->error < 0 && _context->pb->error != AVERROR_EOF;
    if (rc < 0 && _chained && rc != AVERROR_EXIT && !endsReading(rc) && !fileFailed) {
        // FFmpeg's Ogg reader reads a later link only where it holds one stream of the first link's codec.
        return EngineLog::failure("read a chained Ogg file", AVERROR_PATCHWELCOME,
                                  "a later link cannot be read, so the file cannot be read whole: " + _path);
    }
    return rc;
}

int Demuxer::mendSwallowingPacket(AVPacket* packet) {
    const int64_t length = MxfIndexMend::swallowedKey(packet->data, packet->size);
    if (length < 0)
        return 0;
    const int64_t at = packet->pos;
    const int index = packet->stream_index;
    av_packet_unref(packet);
    const std::optional<MxfIndexMend::Patch> patch =
        at >= 0 ? MxfIndexMend::lengthPatch(_path, at, length) : std::nullopt;
    const std::string where = _path + ": the MXF essence KLV at byte " + std::to_string(at);
    if (!patch || std::any_of(_viewPatches.begin(), _viewPatches.end(),
                              [&](const MxfIndexMend::Patch& p) { return p.at == patch->at; })) {
        EngineLog::note(where + " states a length past the KLVs after it; the readable part ends there");
        return AVERROR_INVALIDDATA;
    }
    EngineLog::note(where + " states a length past the KLVs after it; read as " + std::to_string(length) + " bytes");
    _viewPatches.push_back(*patch);
    AVFormatContext* raw = nullptr;
    MxfViewPtr view;
    if (int rc = openFormat(raw, view, false); rc < 0)
        return rc;
    InputContextPtr mended(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0)
        return EngineLog::failure("read stream info", rc, _path);
    if (raw->nb_streams < _openedStreams)
        return AVERROR_INVALIDDATA;
    // The streams as opening mended them and readers chose them (their clocks, which are read).
    for (unsigned i = 0; i < _openedStreams; ++i) {
        const AVStream* was = _context->streams[i];
        AVStream* now = raw->streams[i];
        if (int rc = avcodec_parameters_copy(now->codecpar, was->codecpar); rc < 0)
            return EngineLog::failure("read stream info", rc, _path);
        now->time_base = was->time_base;
        now->avg_frame_rate = was->avg_frame_rate;
        now->r_frame_rate = was->r_frame_rate;
        now->discard = was->discard;
    }
    int rc = 0;
    while ((rc = av_read_frame(raw, packet)) >= 0 && (packet->pos != at || packet->stream_index != index))
        av_packet_unref(packet);
    if (rc < 0)
        return rc == AVERROR_EOF ? AVERROR_INVALIDDATA : rc;
    _context = std::move(mended);
    _view = std::move(view);
    return 0;
}

int Demuxer::readPassedOver(AVPacket* packet, int rc) {
    const bool atEnd = rc < 0;
    UnfitLacedBlocks::Found found = atEnd ? _unfitBlocks.passedOverToEnd() : _unfitBlocks.passedOver(*packet);
    // A block unlaced once is read so from then on: one the reader still passes over is not mended again.
    std::erase_if(found.patches, [this](const MxfIndexMend::Patch& patch) {
        return std::any_of(_viewPatches.begin(), _viewPatches.end(),
                           [&](const MxfIndexMend::Patch& p) { return p.at == patch.at; });
    });
    if (found.patches.empty())
        return rc;
    EngineLog::note(_path + ": " + std::to_string(found.patches.size()) + " Matroska block(s) after byte " +
                    std::to_string(found.readUpTo) +
                    " state lace sizes that do not fit them, and the reader passed over the rest of their cluster; "
                    "each is read as the one frame it holds");
    _viewPatches.insert(_viewPatches.end(), found.patches.begin(), found.patches.end());
    MxfViewPtr view(MxfIndexMend::openView(_path, _viewPatches));
    if (!view)
        return EngineLog::failure("read input", AVERROR(EIO), _path);
    // The context reads on through the view, its streams as opening found them, from where it stood (should no
    // seek below land): a file it opened itself is closed here, a view it read through before is freed by the new
    // one taking its place.
    AVIOContext* was = _context->pb;
    if (const int64_t at = avio_seek(view.get(), avio_tell(was), SEEK_SET); at < 0)
        return EngineLog::failure("read input", static_cast<int>(at), _path);
    _context->pb = view.get();
    if (!(_context->flags & AVFMT_FLAG_CUSTOM_IO)) {
        _context->flags |= AVFMT_FLAG_CUSTOM_IO;
        avio_closep(&was);
    }
    _view = std::move(view);
    PacketPtr held = makePacket();
    if (!atEnd)
        av_packet_move_ref(held.get(), packet);
    // Back to a key frame at or before the packet read before the damage (else the file's first), from which
    // every packet after that one and before `held` (to the end, at the end) is kept.
    PacketPtr next = makePacket();
    rc = AVERROR_EOF;
    bool landed = false;
    for (const int64_t us : {found.readUpToUs, int64_t{0}}) {
        if (us == AV_NOPTS_VALUE || avformat_seek_file(_context.get(), -1, INT64_MIN, us, us, 0) < 0)
            continue;
        av_packet_unref(next.get());
        rc = av_read_frame(_context.get(), next.get());
        landed = rc >= 0 && next->pos >= 0 && next->pos <= found.readUpTo;
        if (landed || rc < 0)
            break;
    }
    if (!landed)
        EngineLog::note(_path + ": the Matroska blocks passed over cannot be read again; they stay lost");
    const int64_t heldPos = atEnd ? INT64_MAX : held->pos;
    const int heldStream = held->stream_index;
    std::deque<PacketPtr> after;
    for (; rc >= 0; rc = av_read_frame(_context.get(), next.get())) {
        if (next->pos == heldPos && next->stream_index == heldStream) {
            av_packet_unref(next.get());
            break;
        }
        if (next->pos > heldPos) {
            after.push_back(std::move(next));
            next = makePacket();
            break;
        }
        if (next->pos > found.readUpTo) {
            _passedOver.push_back(std::move(next));
            next = makePacket();
        } else {
            av_packet_unref(next.get());
        }
    }
    if (rc < 0 && rc != AVERROR_EOF)
        return rc;
    if (!atEnd)
        _passedOver.push_back(std::move(held));
    for (PacketPtr& packetAfter : after)
        _passedOver.push_back(std::move(packetAfter));
    if (_passedOver.empty())
        return AVERROR_EOF;
    av_packet_move_ref(packet, _passedOver.front().get());
    _passedOver.pop_front();
    _unfitBlocks.passedOver(*packet);
    return 0;
}

bool Demuxer::believable(int64_t ticks, AVRational timeBase) {
    if (ticks == AV_NOPTS_VALUE)
        return true;
    // av_rescale_q gives AV_NOPTS_VALUE where the µs overflow.
    const int64_t us = av_rescale_q(ticks, timeBase, AV_TIME_BASE_Q);
    return us != AV_NOPTS_VALUE && us > -kLatestUs && us < kLatestUs;
}

void Demuxer::stampUntimed(AVPacket* packet) {
    // An elementary stream without a container (.h264, .hevc) carries no time at all: its pictures follow each
    // other at the stream's frame rate, as a player shows them. A stream that had a time once is left alone.
    int64_t& next = _untimedNext[packet->stream_index];
    if (next == AV_NOPTS_VALUE)
        return;
    if (packet->pts != AV_NOPTS_VALUE || packet->dts != AV_NOPTS_VALUE) {
        next = AV_NOPTS_VALUE;
        return;
    }
    const AVStream* s = stream(packet->stream_index);
    if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return;
    int64_t duration = packet->duration;
    if (duration <= 0) {
        const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        duration = rate.num > 0 ? av_rescale_q(1, av_inv_q(rate), s->time_base) : 0;
    }
    packet->dts = next;
    if (duration > 0 && packet->duration <= 0)
        packet->duration = duration;
    next += std::max<int64_t>(1, duration);
}

void Demuxer::restartUntimed(int64_t timeUs) {
    for (size_t i = 0; i < _untimedNext.size(); ++i)
        if (_untimedNext[i] != AV_NOPTS_VALUE)
            _untimedNext[i] = av_rescale_q(timeUs, AV_TIME_BASE_Q, stream(static_cast<int>(i))->time_base);
}

bool Demuxer::seesEveryStream() const {
    // A reader that left out a picture or sound stream cannot tell an empty span from one only its streams pause in.
    for (unsigned i = 0; i < _context->nb_streams; ++i) {
        const AVStream* s = _context->streams[i];
        const AVMediaType type = s->codecpar->codec_type;
        if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) && s->discard >= AVDISCARD_ALL)
            return false;
    }
    return true;
}

void Demuxer::forgetJumps() {
    _jumpOffsetUs = 0;
    _takenOutUs = 0;
    _lastJumpUs = 0;
    _frontierUs = AV_NOPTS_VALUE;
    _nextDtsUs.assign(_openedStreams, AV_NOPTS_VALUE);
    _streamShiftUs.assign(_openedStreams, 0);
    _streamTakenOutUs.assign(_openedStreams, 0);
    _keysRead.assign(_openedStreams, 0);
    _readStartUs = _originUs;
    _heldPacket.reset();
    const bool matroska = _context->iformat && std::string_view(_context->iformat->name).starts_with("matroska,");
    const bool asf = _context->iformat && std::string_view(_context->iformat->name) == "asf";
    if (asf)
        _strayTimes.reset(*_context, countedStreams(), true, kStrayAsfPacketUs, true);
    else
        _strayTimes.reset(*_context, countedStreams(), matroska, kForwardJumpUs);
    _steppedBack.reset(*_context, countedStreams(), matroska, _path);
    _pictureOrder.reset(*_context, matroska ? countedStreams() : std::vector<bool>{});
    _movedClusters.reset(*_context, countedStreams(), matroska);
    _pastRangeEnd.reset(*_context, countedStreams(), matroska);
    _outputTimes.reset(*_context);
    _wavPackBlocks.restart(*_context);
    _unfitBlocks.reset(*_context, matroska, _path);
    _passedOver.clear();
}

int64_t Demuxer::toTicks(int streamIndex, int64_t timeUs) const {
    return av_rescale_q(timeUs + _originUs, AV_TIME_BASE_Q, stream(streamIndex)->time_base);
}

int64_t Demuxer::toMicroseconds(int streamIndex, int64_t ticks) const {
    return av_rescale_q(ticks, stream(streamIndex)->time_base, AV_TIME_BASE_Q) - _originUs;
}

int64_t Demuxer::streamEndUs(int streamIndex) const {
    const AVStream* s = stream(streamIndex);
    if (s->start_time == AV_NOPTS_VALUE || s->duration <= 0)
        return INT64_MAX;
    return toMicroseconds(streamIndex, s->start_time + s->duration);
}

} // namespace mediacore
