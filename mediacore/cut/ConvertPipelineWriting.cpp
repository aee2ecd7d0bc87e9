#include "ConvertPipeline.h"

// The pipeline's writing end: encoding, the packets the muxer takes, where a limited or cut output ends, and the
// sound held or copied beside the pictures. Opening, reading, decoding and filtering are in ConvertPipeline.cpp.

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
// Copied pictures in decoding order: how many of the last written can lie past a picture the limit kept out (the
// B-frames of the last group); none where every picture stands alone.
size_t reorderReach(const AVStream* stream) {
    return CodecCatalog::everyPacketKey(stream->codecpar->codec_id)
               ? 0
               : static_cast<size_t>(std::max(stream->codecpar->video_delay, 2)) + 1;
}
} // namespace

int64_t ConvertPipeline::videoEndUs(const Lane& lane, const AVPacket& packet, AVRational timeBase) const {
    int64_t duration = packet.duration;
    if (duration <= 0) {
        const AVRational rate = lane.encoder.context()->framerate;
        duration = rate.num > 0 ? av_rescale_q(1, av_inv_q(rate), timeBase) : 0;
    }
    // Rounded up, so that a cut starting there never falls before the next frame's start (that frame would then
    // not be the one on screen at the cut).
    return _startUs + _videoPhaseUs +
           av_rescale_q_rnd(packet.pts + duration, timeBase, AV_TIME_BASE_Q,
                            static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
}

bool ConvertPipeline::limitReached() const {
    // The limit can stop the reading once the range's last picture has been read: written, it leaves nothing over.
    return _limitReached && !(_stopUs != INT64_MAX && writtenEndUs() >= _stopUs);
}

int64_t ConvertPipeline::writtenEndUs() const {
    if (_writtenVideoEndUs > 0) {
        // The end is summed from the cut's start and the output's times, each rounded up to the µs: on a clock
        // that µs do not divide (23.976 fps) it can lie past the next picture's tick, which a cut starting there
        // would then leave out. Onto the nearest tick: it lies within a few µs of it.
        for (const auto& lane : _lanes)
            if (lane->type == AVMEDIA_TYPE_VIDEO && !lane->copy)
                return _source.toMicroseconds(lane->source, _source.toTicks(lane->source, _writtenVideoEndUs));
        return _writtenVideoEndUs;
    }
    if (_leadingSoundEndUs > 0)
        return _leadingSoundEndUs;
    // Sound without pictures ends where its last packet written ends: the next piece starts on the next sample.
    if (_plan.video.stream < 0 && _soundWrittenEndUs > 0)
        return _soundWrittenEndUs;
    for (const auto& lane : _lanes)
        if (lane->type == AVMEDIA_TYPE_VIDEO && !lane->copiedPictures.empty())
            return _source.toMicroseconds(lane->source, copiedRunEnd(*lane));
    const Lane* main = nullptr;
    for (const auto& lane : _lanes)
        if (!lane->generated && lane->endPts != AV_NOPTS_VALUE && (!main || lane->type == AVMEDIA_TYPE_VIDEO))
            main = lane.get();
    if (!main)
        return _startUs;
    // From the lane's own ticks, so that the time maps back onto the same tick when a next cut starts there.
    return av_rescale_q(main->startTicks + main->phaseTicks + main->endPts, _source.stream(main->source)->time_base,
                        AV_TIME_BASE_Q);
}

int64_t ConvertPipeline::copiedRunEnd(const Lane& lane) const {
    // A picture whose packet states no length lasts the stream's average step; where neither tells, no gap can be
    // seen and the pictures count as following one another.
    const AVStream* stream = _source.stream(lane.source);
    const AVRational rate = stream->avg_frame_rate;
    const int64_t step = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream->time_base) : 0;
    // The pictures the limit kept out from between those written are the B-frames of the last group, so few pictures
    // follow such a gap; a gap with more after it is one the source itself has (pictures lost to damage). Where every
    // picture stands alone none is kept out: each gap is the source's (a camera's file that skips pictures).
    const size_t reach = reorderReach(stream);
    int64_t end = AV_NOPTS_VALUE;
    size_t remaining = lane.copiedPictures.size();
    for (const auto& [start, stated] : lane.copiedPictures) {
        const int64_t length = stated > 0 ? stated : step;
        if (end != AV_NOPTS_VALUE && start > end + length / 2 && remaining <= reach)
            break;
        --remaining;
        end = end == AV_NOPTS_VALUE ? start + length : std::max(end, start + length);
    }
    return end;
}

int64_t ConvertPipeline::mainTimeUs() const {
    int64_t time = 0;
    for (const auto& lane : _lanes)
        if (!lane->generated && lane->endPts != AV_NOPTS_VALUE)
            time = std::max(time, av_rescale_q(lane->endPts, _source.stream(lane->source)->time_base, AV_TIME_BASE_Q));
    return time;
}

// Sound made inside the graph follows the other lanes: it is pulled up to where they have got, so the muxer
// interleaves the streams instead of holding one of them whole.
int ConvertPipeline::pumpGenerated(int64_t untilUs) {
    for (auto& lane : _lanes) {
        if (!lane->generated)
            continue;
        FramePtr made = makeFrame();
        while (lane->madeUs < untilUs) {
            if (_stop.load(std::memory_order_relaxed))
                return AVERROR_EXIT;
            int rc = lane->graph.pull(made.get());
            if (rc == AVERROR_EOF) {
                lane->madeUs = INT64_MAX;
                break;
            }
            if (rc < 0)
                return EngineLog::failure("filter", rc);
            const AVRational timeBase = av_buffersink_get_time_base(lane->graph.sink());
            lane->madeUs = av_rescale_q(made->pts, timeBase, AV_TIME_BASE_Q) +
                           av_rescale(made->nb_samples, AV_TIME_BASE, std::max(1, made->sample_rate));
            rc = encodeFrame(*lane, made.get());
            av_frame_unref(made.get());
            if (rc < 0)
                return rc;
        }
    }
    return 0;
}

int ConvertPipeline::encodeFrame(Lane& lane, AVFrame* frame) {
    const AVRational graphTimeBase = av_buffersink_get_time_base(lane.graph.sink());
    if (lane.type == AVMEDIA_TYPE_AUDIO && holdsSound()) {
        // Encoded once the pictures reach it (writeHeldSound); drained by finishSound.
        if (!frame || frame->pts == AV_NOPTS_VALUE)
            return 0;
        int rc = lane.held.hold(frame, graphTimeBase, _startUs);
        return rc < 0 ? EngineLog::failure("hold sound", rc) : 0;
    }
    if (lane.type == AVMEDIA_TYPE_VIDEO && frame && frame->pts != AV_NOPTS_VALUE) {
        // Pictures put in the frames their starts fall in: a second picture in one frame is dropped.
        if (lane.encodedPts != AV_NOPTS_VALUE && frame->pts <= lane.encodedPts)
            return 0;
        lane.encodedPts = frame->pts;
    }
    // The encoder's packets carry no duration of their own; on a variable rate the average rate's guess can run
    // past the next picture's start.
    if (lane.type == AVMEDIA_TYPE_VIDEO && frame && frame->pts != AV_NOPTS_VALUE && frame->pkt_duration > 0 &&
        av_cmp_q(graphTimeBase, lane.videoFormat.timeBase) == 0)
        lane.pictureDurations[av_rescale_q(frame->pts, graphTimeBase, AV_TIME_BASE_Q)] =
            av_rescale_q(frame->pkt_duration, graphTimeBase, AV_TIME_BASE_Q);
    return encode(lane, frame, graphTimeBase);
}

int ConvertPipeline::encode(Lane& lane, AVFrame* frame, AVRational frameTimeBase) {
    int rc = lane.encoder.push(frame, frameTimeBase);
    if (rc < 0 && rc != AVERROR_EOF)
        return EngineLog::failure("encode", rc, lane.encoder.context()->codec->name);
    PacketPtr packet = makePacket();
    while ((rc = lane.encoder.pull(packet.get())) >= 0) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        if ((rc = writePacket(lane, packet.get(), lane.encoder.context()->time_base)) < 0)
            return rc;
    }
    return wanted(rc) ? 0 : EngineLog::failure("encode", rc, lane.encoder.context()->codec->name);
}

int ConvertPipeline::writePacket(Lane& lane, AVPacket* packet, AVRational timeBase) {
    // Copied sound beside encoded pictures waits for them as encoded sound does, in its packets (a sound no encoder
    // here writes, whose frames stand alone).
    if (lane.type == AVMEDIA_TYPE_AUDIO && holdsSound())
        return lane.copy ? holdCopiedSound(lane, packet, timeBase) : writeSound(lane, packet);
    // Beside copied pictures, held too once the limit has refused a picture: the sound up to the pictures written
    // is still read (readSoundOn).
    if (lane.type == AVMEDIA_TYPE_AUDIO && lane.copy && holdsCopiedSound())
        return holdCopiedSound(lane, packet, timeBase);
    if (!_writing) {
        av_packet_unref(packet);
        return 0;
    }
    const bool video = lane.type == AVMEDIA_TYPE_VIDEO && !lane.copy && packet->pts != AV_NOPTS_VALUE;
    // A copied picture goes in with room for the copied sound up to its end, or not at all.
    const bool copiedPicture =
        lane.type == AVMEDIA_TYPE_VIDEO && lane.copy && holdsCopiedSound() && packet->pts != AV_NOPTS_VALUE;
    const int64_t copiedEndUs =
        copiedPicture ? std::max(_copiedVideoEndUs, av_rescale_q(packet->pts + std::max<int64_t>(packet->duration, 0),
                                                                 timeBase, AV_TIME_BASE_Q))
                      : 0;
    if (video) {
        // In the container's time base, which can tell a 1 s end where the encoder's (1/rate) cannot.
        const AVRational muxed = _muxer.timeBase(lane.output);
        const int64_t startUs = av_rescale_q(packet->pts, timeBase, AV_TIME_BASE_Q);
        // How long the source shows the picture goes before the encoder's own guess: libvpx gives every packet
        // one tick of its time base, a millisecond on a variable rate's 1/1000 clock.
        if (const auto known = lane.pictureDurations.find(startUs); known != lane.pictureDurations.end())
            packet->duration = av_rescale_q(known->second, AV_TIME_BASE_Q, timeBase);
        lane.pictureDurations.erase(lane.pictureDurations.begin(), lane.pictureDurations.upper_bound(startUs));
        av_packet_rescale_ts(packet, timeBase, muxed);
        timeBase = muxed;
        const AVRational rate = lane.encoder.context()->framerate;
        if (packet->duration <= 0 && rate.num > 0 && rate.den > 0)
            packet->duration = av_rescale_q(1, av_inv_q(rate), timeBase);
        endWithinRange(packet, timeBase);
    }
    const int64_t videoEnd = video ? std::max(_writtenVideoEndUs, videoEndUs(lane, *packet, timeBase)) : 0;
    const HeldSound::Room copiedSound = copiedPicture ? copiedSoundRoom(copiedEndUs)
                                        : video       ? copiedSoundRoom(videoEnd - _startUs)
                                                      : HeldSound::Room{};
    // Charged as the file will hold it: an H.264 picture in a program stream takes at least a pack.
    const int64_t writtenBytes = _muxer.packetBytes(lane.output, packet->size);
    if (!admits(writtenBytes, video, videoEnd, copiedSound)) {
        // The first picture does not fit with the sound before it: the file holds as much of that sound as fits.
        if (video && lane.packets == 0) {
            const int64_t pictureUs = _startUs + _videoPhaseUs + av_rescale_q(packet->pts, timeBase, AV_TIME_BASE_Q);
            if (int rc = writeLeadingSound(pictureUs); rc < 0)
                return rc;
        }
        // The rest would not fit: the file ends with what is written (every stream is a decodable prefix).
        _writing = false;
        _limitReached = true;
        av_packet_unref(packet);
        return 0;
    }
    lane.bytes += writtenBytes;
    ++lane.packets;
    if (video) {
        _writtenVideoEndUs = videoEnd;
        lane.pictureSizes.add(writtenBytes, packet->flags & AV_PKT_FLAG_KEY);
    }
    if (lane.type == AVMEDIA_TYPE_AUDIO && _plan.video.stream < 0 && _budget.enabled())
        noteSoundWritten(lane, *packet, timeBase);
    // A picture written only to be decoded, with no length (RangeCopy::keptAtEnd), shows nothing.
    const bool decodedOnly = (packet->flags & AV_PKT_FLAG_DISCARD) && packet->duration == 0;
    if (lane.copy && lane.type == AVMEDIA_TYPE_VIDEO && _budget.enabled() && packet->pts != AV_NOPTS_VALUE &&
        !decodedOnly)
        lane.copiedPictures[packet->pts + lane.copied.startTicks()] = std::max<int64_t>(packet->duration, 0);
    int rc = _muxer.write(packet, lane.output, timeBase);
    if (rc >= 0 && video && holdsSound())
        rc = writeHeldSound(_writtenVideoEndUs, false, false);
    if (rc >= 0 && video && holdsSound())
        rc = writeCopiedSound(_writtenVideoEndUs - _startUs, false);
    if (rc >= 0 && copiedPicture) {
        _copiedVideoEndUs = copiedEndUs;
        rc = writeCopiedSound(copiedSoundWritable(lane, copiedEndUs), false);
    }
    if (rc >= 0 && video && _budget.enabled())
        rc = _further.release(_writtenVideoEndUs - _startUs, false, _muxer, _budget);
    return rc;
}

bool ConvertPipeline::holdsCopiedSound() const {
    // Written as read, the sound a file stores behind its pictures (a program stream, Ogg's pages of a second of
    // sound) would be left out where the limit stops the pictures: the piece ends with its pictures and the next
    // starts there.
    if (!_budget.enabled())
        return false;
    bool copiedVideo = false;
    for (const auto& lane : _lanes) {
        if (lane->type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (!lane->copy)
            return false;
        copiedVideo = true;
    }
    return copiedVideo;
}

int64_t ConvertPipeline::copiedSoundWritable(const Lane& lane, int64_t pictureEndUs) const {
    // Pictures that stand alone: the file ends with the last one written. Reordered ones end where the pictures
    // written run without a gap (copiedRunEnd), which lies at or after the start of the last picture but the few
    // that can follow a gap.
    const size_t reach = reorderReach(_source.stream(lane.source));
    if (reach == 0)
        return pictureEndUs;
    if (lane.copiedPictures.size() <= reach)
        return INT64_MIN;
    const int64_t start = std::prev(lane.copiedPictures.end(), static_cast<std::ptrdiff_t>(reach + 1))->first;
    return _source.toMicroseconds(lane.source, start) - _startUs;
}

int ConvertPipeline::holdCopiedSound(Lane& lane, AVPacket* packet, AVRational timeBase) {
    if (!lane.copiedHeld.active())
        lane.copiedHeld = CopiedSoundHold(_source.stream(lane.source)->codecpar, timeBase);
    return lane.copiedHeld.hold(packet) < 0 ? EngineLog::failure("hold sound", AVERROR(ENOMEM)) : 0;
}

HeldSound::Room ConvertPipeline::copiedSoundRoom(int64_t endUs) const {
    HeldSound::Room room;
    for (const auto& lane : _lanes)
        if (lane->type == AVMEDIA_TYPE_AUDIO && lane->copiedHeld.active()) {
            int64_t packets = 0;
            room.bytes += lane->copiedHeld.bytesBefore(endUs + lane->copiedLeadUs, packets);
            room.packets += packets;
        }
    return room;
}

int ConvertPipeline::writeCopiedSound(int64_t endUs, bool cut) {
    for (const auto& lane : _lanes)
        if (lane->type == AVMEDIA_TYPE_AUDIO && lane->copiedHeld.active())
            if (int rc = lane->copiedHeld.write(_muxer, _budget, lane->output,
                                                endUs == INT64_MAX ? endUs : endUs + lane->copiedLeadUs, cut,
                                                lane->bytes, lane->packets);
                rc < 0)
                return rc;
    return 0;
}

void ConvertPipeline::noteSoundWritten(const Lane& lane, const AVPacket& packet, AVRational timeBase) {
    int64_t endUs = AV_NOPTS_VALUE;
    if (lane.copy)
        endUs = lane.copied.soundEndUs();
    else if (packet.pts != AV_NOPTS_VALUE)
        endUs = _startUs + av_rescale_q_rnd(packet.pts + std::max<int64_t>(packet.duration, 0), timeBase,
                                            AV_TIME_BASE_Q, AV_ROUND_UP);
    if (endUs != AV_NOPTS_VALUE)
        _soundWrittenEndUs = std::max(_soundWrittenEndUs, endUs);
}

int ConvertPipeline::writeLeadingSound(int64_t pictureUs) {
    if (!holdsSound())
        return 0;
    const int rc = writeHeldSound(pictureUs, true, true);
    // Whole, the sound ends where the picture starts (the encoder's padding after it is silence); else where the
    // last packet that fitted ends, and the next piece starts there.
    _leadingSoundEndUs = _soundRefused ? _soundWrittenEndUs : std::min(_soundWrittenEndUs, pictureUs);
    _soundRefused = true;
    return rc;
}

bool ConvertPipeline::admits(int64_t packetBytes, bool video, int64_t videoEnd, const HeldSound::Room& copiedSound) {
    if (!_budget.enabled())
        return true;
    int64_t bytes = packetBytes + copiedSound.bytes;
    int64_t packets = 1 + copiedSound.packets;
    if (video) {
        // Once reading has stopped, a picture whose sound was not read stays for the next piece, which starts
        // where this one's pictures end: written here, its sound would be in neither.
        if (_limitReached && !soundCovers(videoEnd))
            return false;
        // A picture goes in with room for its sound (written after it, by writeHeldSound) and the further
        // tracks' packets up to its end, or not at all.
        const HeldSound::Room sound = soundRoom(videoEnd);
        const FurtherTracks::Room further = _further.heldUntil(videoEnd - _startUs);
        bytes += sound.bytes + further.bytes;
        packets += sound.packets + further.packets;
    }
    if (!_budget.fits(bytes, packets))
        return false;
    _budget.add(packetBytes);
    return true;
}

void ConvertPipeline::endWithinRange(AVPacket* packet, AVRational timeBase) const {
    // A picture shows until the next or the range's end, whichever comes first: the last picture of a cut through
    // a slideshow (one picture every 5 s) does not stretch a 1 s cut to 5 s.
    if (_stopUs == INT64_MAX || _endUs <= _startUs || packet->duration <= 0)
        return;
    const int64_t limit = av_rescale_q(_endUs - _startUs, AV_TIME_BASE_Q, timeBase);
    if (packet->pts < limit && packet->pts + packet->duration > limit)
        packet->duration = limit - packet->pts;
}

bool ConvertPipeline::holdsSound() const {
    if (!_budget.enabled())
        return false;
    for (const auto& lane : _lanes)
        if (lane->type == AVMEDIA_TYPE_VIDEO && !lane->copy)
            return true;
    return false;
}

bool ConvertPipeline::soundCovers(int64_t endUs) const {
    for (const auto& lane : _lanes) {
        if (lane->type != AVMEDIA_TYPE_AUDIO || lane->generated || lane->done || lane->held.endUs() >= endUs ||
            _soundReadUs >= endUs)
            continue;
        // Sound that ends before the video (a clip whose sound stops early) has nothing more to give once it was
        // read to the end its stream declares: the pictures after it need none.
        if (_soundReadEndUs >= _source.streamEndUs(lane->source))
            continue;
        return false;
    }
    return _sourceEnded || _further.soundReadUs(_source) >= endUs - _startUs;
}

HeldSound::Room ConvertPipeline::soundRoom(int64_t endUs) const {
    HeldSound::Room room;
    for (const auto& lane : _lanes) {
        if (lane->type != AVMEDIA_TYPE_AUDIO || lane->copy)
            continue;
        // The sound still to be read ends with the picture, or where the source's sound ends before it.
        const int64_t comes =
            lane->done ? 0 : std::min(endUs, lane->generated ? INT64_MAX : _source.streamEndUs(lane->source));
        const HeldSound::Room more = lane->held.room(lane->encoder, lane->bytes, endUs, comes);
        room.bytes += more.bytes;
        room.packets += more.packets;
    }
    return room;
}

int ConvertPipeline::readSoundOn() {
    if (!holdsSound() && !holdsCopiedSound())
        return 0;
    // Sound stored further behind than this is not there at all (a stream that ends early and does not say so).
    constexpr int64_t kFurthestLagUs = 10'000'000;
    const int64_t target = _videoReadEndUs;
    PacketPtr packet = makePacket();
    while (!soundCovers(target)) {
        if (_stop.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        int rc = _source.read(packet.get());
        if (rc == AVERROR_EXIT)
            return rc;
        if (rc < 0)
            return Demuxer::endsReading(rc) ? 0 : rc;
        Lane* lane = laneFor(packet->stream_index);
        if (lane && lane->type == AVMEDIA_TYPE_VIDEO && packet->pts != AV_NOPTS_VALUE) {
            _videoPtsReadOn.push_back(packet->pts);
            if (_source.toMicroseconds(lane->source, packet->pts) > target + kFurthestLagUs)
                break;
        }
        if (lane && lane->type == AVMEDIA_TYPE_AUDIO) {
            noteRead(*lane, *packet);
            if (!lane->done &&
                (rc = lane->copy ? copyPacket(*lane, packet.get()) : decodePacket(*lane, packet.get())) < 0)
                return rc;
        }
        if (!lane && (rc = _further.copy(packet.get(), _muxer)) < 0)
            return rc;
        av_packet_unref(packet.get());
    }
    return 0;
}

int ConvertPipeline::writeHeldSound(int64_t untilUs, bool cut, bool last) {
    for (auto& lane : _lanes) {
        if (lane->type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVRational timeBase{1, 1};
        while (FramePtr frame = lane->held.take(untilUs, cut, timeBase))
            if (int rc = encode(*lane, frame.get(), timeBase); rc < 0)
                return rc;
        if (!last)
            continue;
        lane->held.clear();
        if (int rc = encode(*lane, nullptr, AV_TIME_BASE_Q); rc < 0)
            return rc;
    }
    return 0;
}

int ConvertPipeline::writeSound(Lane& lane, AVPacket* packet) {
    // Room was kept for the sound with each picture; a packet past the estimate ends the file there.
    if (_soundRefused || !_budget.fits(packet->size)) {
        _soundRefused = true;
        _writing = false;
        _limitReached = true;
        av_packet_unref(packet);
        return 0;
    }
    _budget.add(packet->size);
    lane.bytes += packet->size;
    ++lane.packets;
    const AVRational timeBase = lane.encoder.context()->time_base;
    if (packet->pts != AV_NOPTS_VALUE)
        _soundWrittenEndUs = std::max(
            _soundWrittenEndUs, _startUs + av_rescale_q(packet->pts + packet->duration, timeBase, AV_TIME_BASE_Q));
    return _muxer.write(packet, lane.output, timeBase);
}

} // namespace mediacore
