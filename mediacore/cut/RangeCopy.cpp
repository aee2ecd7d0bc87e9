#include "RangeCopy.h"

#include "base/EngineLog.h"
#include "read/PictureRange.h"
#include "read/StreamRecords.h"
#include "write/CodecCatalog.h"

#include <algorithm>

namespace mediacore {

namespace {
// Whether the stream's index lists packets and marks none of them as a key frame: an MP4's damaged key-frame table
// (stss) that names no sample of the track.
bool marksNoKeyFrame(const AVStream* stream) {
    AVStream* s = const_cast<AVStream*>(stream);
    const int count = avformat_index_get_entries_count(s);
    for (int i = 0; i < count; ++i)
        if (avformat_index_get_entry(s, i)->flags & AVINDEX_KEYFRAME)
            return false;
    return count > 0;
}

// The first of the packets held back, taken out of the list to be written; nullptr when there is none.
PacketPtr takeFirst(std::vector<std::shared_ptr<AVPacket>>& packets) {
    PacketPtr packet = packets.empty() ? nullptr : makePacket();
    if (!packet)
        return nullptr;
    av_packet_move_ref(packet.get(), packets.front().get());
    packets.erase(packets.begin());
    return packet;
}
} // namespace

RangeCopy::RangeCopy(const AVStream* stream, int64_t startTicks, int64_t stopTicks, bool keepsPriming,
                     bool fromFileStart)
    : _timeBase(stream->time_base), _startTicks(startTicks), _stopTicks(stopTicks),
      _video(stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO),
      _subtitle(stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE), _keepsPriming(keepsPriming),
      _everyPictureKey(_video && CodecCatalog::everyPacketKey(stream->codecpar->codec_id)),
      _startsUnmarked(_video && fromFileStart && marksNoKeyFrame(stream)),
      _mp3(!_video && stream->codecpar->codec_id == AV_CODEC_ID_MP3),
      _videoDelay(_video ? std::max(0, stream->codecpar->video_delay) : 0) {
    // Reordered pictures step back from where the one sent before them ends by a picture more than the decoder
    // holds back: a slideshow's (a picture every 10 s) by 20 s and more. A picture to spare.
    int64_t reorderUs = AV_TIME_BASE;
    if (_video)
        reorderUs = std::max(reorderUs,
                             StreamRecords::frameLengthUs(stream) * (std::max(0, stream->codecpar->video_delay) + 2));
    _reorderTicks = av_rescale_q(reorderUs, AV_TIME_BASE_Q, _timeBase);
    if (_video)
        _frameTicks =
            std::max<int64_t>(1, av_rescale_q(StreamRecords::frameLengthUs(stream), AV_TIME_BASE_Q, _timeBase));
}

int RangeCopy::take(AVPacket* packet, Verdict& verdict) {
    verdict = Verdict::Drop;
    if (_subtitle) {
        takeEvent(packet, verdict);
        return 0;
    }
    if (_video && !_started) {
        // A copied stream can only start on a key frame: the one at or before the cut's start. Where every
        // picture is one, the first that starts in the range: the picture the range starts inside of is not the
        // range's, and a container without an edit list (AVI, DV) would show it first. A stream whose index marks
        // no key frame gives no place to start inside it; copied from the file's start, it starts where the file
        // does, as every reader of the source starts it.
        if (!(packet->flags & AV_PKT_FLAG_KEY) && !_startsUnmarked)
            return 0;
        if (_everyPictureKey && packet->pts != AV_NOPTS_VALUE && packet->pts < _startTicks) {
            if (!_before)
                _before = std::shared_ptr<AVPacket>(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
            av_packet_unref(_before.get());
            return _before && av_packet_ref(_before.get(), packet) < 0 ? AVERROR(ENOMEM) : 0;
        }
        if (_firstKeyTicks != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->pts < _firstKeyTicks)
            return 0;
        _started = true;
        // Reordered pictures the reader gives no decoding time (Matroska's first ones after a seek) get one worked
        // out from the presentation times, as the reader's own for the pictures after them are, rather than the
        // writer's guess (deprecated, and refused where an open group's pictures sent after the key picture are
        // shown further before it than the guess allows).
        if (_videoDelay > 0 && packet->dts == AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE) {
            _decodeTimes.emplace(_videoDelay);
            _keyPts = packet->pts;
        }
    }
    if (_decodeTimes && packet->pts != AV_NOPTS_VALUE) {
        // An open group's pictures shown before its key picture lie before the range and refer to pictures before
        // that key picture, which the copy does not hold: passed over. They may lie further back than the stream
        // says it reorders (three pictures of 41.67 ms, 41 ms each in Matroska, where two are said), and no
        // decoding time after the key picture's fits them.
        if (packet->pts < _keyPts)
            return 0;
        packet->dts = _decodeTimes->next(packet->pts, std::max<int64_t>(1, packet->duration));
    }
    int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (time != AV_NOPTS_VALUE) {
        // A clock that steps back (an FLV whose second half is stamped 4 s early) would give the muxer times that
        // go back, which it refuses: what follows the step follows what came before, as decoded pictures do. A
        // second back is no reordering of pictures, nor further back than the pictures reordered span.
        if (_copiedEnd != AV_NOPTS_VALUE && time + _stepTicks < _copiedEnd - _reorderTicks)
            _stepTicks = _copiedEnd - time;
        time += _stepTicks;
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += _stepTicks;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += _stepTicks;
        // A stream whose packets were doubled on their way (a transport stream's) repeats a packet of sound or the
        // start of a picture: a decoding time before the last one copied is such a repeat, which a muxer refuses, and
        // is passed over; one equal to it follows it by a tick, as the ffmpeg program's copy does.
        if (packet->dts != AV_NOPTS_VALUE && _lastDts != AV_NOPTS_VALUE && packet->dts <= _lastDts) {
            if (packet->dts < _lastDts)
                return 0;
            packet->dts = _lastDts + 1;
            if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts)
                packet->pts = packet->dts;
        }
        if (packet->dts != AV_NOPTS_VALUE)
            _lastDts = packet->dts;
        _copiedEnd = std::max(_copiedEnd, time + std::max<int64_t>(packet->duration, 1));
    }
    SoundCopyCut::Verdict sound = SoundCopyCut::Verdict::Keep;
    if (!_video && _sound.active()) {
        _sound.take(packet, sound);
        time = packet->pts != AV_NOPTS_VALUE ? packet->pts : time;
    } else if (time != AV_NOPTS_VALUE && time >= _stopTicks) {
        sound = SoundCopyCut::Verdict::End;
    } else if (!_video && packet->pts != AV_NOPTS_VALUE && packet->pts + packet->duration <= _startTicks) {
        sound = SoundCopyCut::Verdict::Drop;
    }
    if (sound == SoundCopyCut::Verdict::End) {
        verdict = Verdict::RangeEnd;
        return 0;
    }
    if (sound == SoundCopyCut::Verdict::Prime && _keepsPriming) {
        // The frame before the range's first primes the decoder for it: a container that hides what lies before 0
        // keeps it there, whole, so that none of it plays (the frame after it may then start a little after 0,
        // where the range before this one ends).
        const int64_t over = packet->pts + packet->duration - _startTicks;
        int64_t shift = std::max<int64_t>(0, over);
        if (packet->dts != AV_NOPTS_VALUE && _primedDts != AV_NOPTS_VALUE && packet->dts - shift <= _primedDts)
            shift = packet->dts - _primedDts - 1;
        packet->pts -= shift;
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts -= shift;
            _primedDts = packet->dts;
        }
        sound = SoundCopyCut::Verdict::Keep;
    }
    if (sound == SoundCopyCut::Verdict::Drop || sound == SoundCopyCut::Verdict::Prime) {
        // The sound's last packet before the start primes the decoder for the first one heard (AAC's priming
        // packet): a container that hides what lies before 0 keeps it, as the source does.
        const bool priming =
            packet->pts != AV_NOPTS_VALUE && packet->pts + packet->duration == _startTicks && _keepsPriming;
        if (!priming) {
            if (_mp3)
                _reservoir.pass(packet);
            return 0;
        }
    }
    if (_mp3 && !_soundCopied) {
        _soundCopied = true;
        if (int rc = _reservoir.makeSelfContained(packet); rc < 0)
            return EngineLog::failure("copy packet", rc);
    }
    _lastTicks = time;
    // The cut's start becomes time 0; the packets before it (back to the key frame) get negative times, which
    // containers with edit lists hide and others shift.
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts -= _startTicks;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts -= _startTicks;
    // A copied picture held past the range's end (the last before a damaged jump of hours) ends there.
    if (_video && packet->pts != AV_NOPTS_VALUE && _stopTicks != INT64_MAX)
        packet->duration =
            PictureRange::shownLength(packet->pts, packet->duration, _stopTicks - _startTicks,
                                      av_rescale_q(PictureRange::kHeldPictureUs, AV_TIME_BASE_Q, _timeBase));
    if (_video && _stopTicks != INT64_MAX) {
        // The range ends with the last picture sent before its stop, but pictures are sent in decoding order: a
        // picture that starts past the stop is the range's only when one that starts in it comes after it, as the
        // picture that one is predicted from, and then so is each picture that shows before that one. Passed on
        // at once, it would show after the range, the pictures between it and the range's last one left out.
        if (packet->pts != AV_NOPTS_VALUE && packet->pts >= _stopTicks - _startTicks &&
            (_shownTo == AV_NOPTS_VALUE || packet->pts > _shownTo)) {
            std::shared_ptr<AVPacket> held(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
            if (!held)
                return AVERROR(ENOMEM);
            av_packet_move_ref(held.get(), packet);
            _held.push_back(std::move(held));
            return 0;
        }
        if (packet->pts != AV_NOPTS_VALUE && packet->pts < _stopTicks - _startTicks)
            _rangeEnd = std::max(_rangeEnd == AV_NOPTS_VALUE ? INT64_MIN : _rangeEnd,
                                 packet->pts + (packet->duration > 0 ? packet->duration : _frameTicks));
        _releasing = !_held.empty();
        for (const auto& held : _held)
            _shownTo = std::max(_shownTo == AV_NOPTS_VALUE ? held->pts : _shownTo, held->pts);
        if (_hidesPastStop && (_releasing || !_kept.empty())) {
            std::shared_ptr<AVPacket> kept(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
            if (!kept)
                return AVERROR(ENOMEM);
            av_packet_move_ref(kept.get(), packet);
            _kept.insert(_kept.end(), _held.begin(), _held.end());
            _kept.push_back(std::move(kept));
            _held.clear();
            _releasing = false;
            verdict = Verdict::Kept;
            return 0;
        }
    }
    verdict = Verdict::Write;
    return 0;
}

PacketPtr RangeCopy::keptAtEnd() {
    PacketPtr packet = takeFirst(_kept);
    if (!packet)
        return nullptr;
    // A picture past the stop starts where the range's pictures end (or where it is decoded, when that is later)
    // and lasts nothing: the track's edit list, which ends with the latest picture's end, ends with the range's, and
    // hides it. It is decoded, as the pictures predicted from it need, and shown by no player.
    if (packet->pts != AV_NOPTS_VALUE && packet->pts >= _stopTicks - _startTicks && _rangeEnd != AV_NOPTS_VALUE) {
        packet->pts = packet->dts != AV_NOPTS_VALUE ? std::max(_rangeEnd, packet->dts) : _rangeEnd;
        packet->duration = 0;
        packet->flags |= AV_PKT_FLAG_DISCARD;
    }
    return packet;
}

PacketPtr RangeCopy::releaseHeld() {
    if (!_releasing || _held.empty()) {
        _releasing = false;
        return nullptr;
    }
    return takeFirst(_held);
}

PacketPtr RangeCopy::pictureOnScreen() {
    if (!_before || _before->size <= 0)
        return nullptr;
    PacketPtr picture = makePacket();
    if (!picture || av_packet_ref(picture.get(), _before.get()) < 0)
        return nullptr;
    _before.reset();
    picture->pts = picture->dts = 0;
    picture->duration = std::max<int64_t>(picture->duration, 1);
    return picture;
}

void RangeCopy::takeEvent(AVPacket* packet, Verdict& verdict) {
    const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (start == AV_NOPTS_VALUE)
        return;
    if (start >= _stopTicks) {
        verdict = Verdict::RangeEnd;
        return;
    }
    // An event without a length shows until the next: it is the range's only when it starts in it.
    const bool timed = packet->duration > 0;
    if ((timed ? start + packet->duration : start + 1) <= _startTicks)
        return;
    // An event shown across the range's start shows from the output's start: a time before 0 would make the
    // muxer move every stream later.
    const int64_t from = std::max(start, _startTicks);
    if (timed)
        packet->duration = std::min(start + packet->duration, _stopTicks) - from;
    packet->pts = packet->dts = from - _startTicks;
    _lastTicks = from;
    verdict = Verdict::Write;
}

} // namespace mediacore
