#include "StrayBlockTimes.h"

#include "MovedFirstPackets.h"
#include "read/StreamRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mediacore {

void StrayBlockTimes::reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled,
                            int64_t farUs, bool strayOnly) {
    _context = &context;
    // FLV tags, each of one stream, may be moved within the file as ASF packets are (tags swapped): a tag seconds
    // from its neighbours is timed between them.
    const bool flv = !enabled && context.iformat && std::strcmp(context.iformat->name, "flv") == 0;
    if (flv)
        farUs = kFarFlvTagUs;
    _enabled = enabled || flv;
    _strayOnly = strayOnly || flv;
    _asfPackets = strayOnly;
    _watched = watched;
    _watched.resize(context.nb_streams, false);
    _lastTicks.assign(context.nb_streams, AV_NOPTS_VALUE);
    _lastEndTicks.assign(context.nb_streams, AV_NOPTS_VALUE);
    _farTicks.assign(context.nb_streams, INT64_MAX);
    _nearTicks.assign(context.nb_streams, INT64_MAX);
    _firstLooked.assign(context.nb_streams, false);
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        // Sparse pictures step as far as a jump on their own: a slideshow's next picture comes 10 s on, and with
        // reordering the picture sent before the ones it precedes lies as many pictures ahead as the decoder holds
        // back, and one more (one every 10 s: P at 20 s read before B at 10 s). Such a step is the stream's, not
        // damage. A picture to spare.
        int64_t stepUs = 0;
        const AVCodecParameters* par = stream->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO)
            stepUs = StreamRecords::frameLengthUs(stream) * (std::max(0, par->video_delay) + 2);
        else if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->frame_size > 0 && par->sample_rate > 0)
            stepUs = av_rescale(2 * par->frame_size, AV_TIME_BASE, par->sample_rate); // two frames
        _farTicks[i] = av_rescale_q(std::max(farUs, stepUs), AV_TIME_BASE_Q, stream->time_base);
        // A Matroska block's own time set anew may land within a jump's reach of its neighbours too: further from
        // them than a few sound frames, or than any stream reorders its pictures (a stream may reorder deeper than
        // its decoder's delay says: HEVC's pyramids of B-pictures).
        _nearTicks[i] =
            enabled && !strayOnly
                ? std::min(
                      _farTicks[i],
                      av_rescale_q(std::max(par->codec_type == AVMEDIA_TYPE_VIDEO ? kNearPictureUs : kNearUs, stepUs),
                                   AV_TIME_BASE_Q, stream->time_base))
                : _farTicks[i];
    }
    _ahead.clear();
    _repeats.reset(context.nb_streams);
    _swallowing.reset(context);
    _runShiftUs = 0;
    _decodeTimes.assign(context.nb_streams, std::nullopt);
    _shown.assign(context.nb_streams, {});
    _strayMet.assign(context.nb_streams, false);
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVCodecParameters* par = context.streams[i]->codecpar;
        if (_watched[i] && par->codec_type == AVMEDIA_TYPE_VIDEO && par->video_delay > 0)
            _decodeTimes[i].emplace(par->video_delay);
    }
}

int64_t StrayBlockTimes::timeOf(const AVPacket& packet) {
    return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
}

int StrayBlockTimes::read(AVPacket* packet, const Reader& readStored) {
    for (;;) {
        if (const int rc = _ahead.next(packet, readStored); rc < 0)
            return rc;
        if (!_swallowing.swallowed(*packet) && (!_asfPackets || !_repeats.repeats(*packet)))
            break;
        av_packet_unref(packet);
    }
    const int index = packet->stream_index;
    if (!_enabled || index < 0 || index >= static_cast<int>(_watched.size()) || !_watched[index])
        return 0;
    if (_asfPackets && !_firstLooked[index]) {
        _firstLooked[index] = true;
        placeMovedFirst(packet, readStored);
    }
    followRun(packet);
    if (stray(*packet)) {
        _strayMet[index] = true;
        if (!lookAhead(packet, readStored, _farTicks, true) && !_strayOnly && othersJumpToo(*packet)) {
            startRun(*packet);
            followRun(packet);
        }
    } else if (beyond(index, timeOf(*packet), _nearTicks)) {
        // Nearer than a jump: timed between its neighbours where the stream comes back, else a pause of the file's.
        _strayMet[index] = _strayMet[index] || _decodeTimes[index].has_value();
        lookAhead(packet, readStored, _nearTicks, false);
    } else if (_enabled && !_strayOnly) {
        placeBetween(packet, readStored);
        placeSound(packet, readStored);
    }
    rebuildDecodeTime(packet);
    if (const int64_t time = timeOf(*packet); time != AV_NOPTS_VALUE) {
        if (_decodeTimes[index]) {
            std::deque<int64_t>& shown = _shown[index];
            shown.push_back(time);
            if (shown.size() > shownKept(index))
                shown.pop_front();
        }
        _lastTicks[index] = time;
        _lastEndTicks[index] = packet->duration > 0 ? time + packet->duration : AV_NOPTS_VALUE;
    }
    return 0;
}

bool StrayBlockTimes::far(int index, int64_t time) const {
    return beyond(index, time, _farTicks);
}

bool StrayBlockTimes::beyond(int index, int64_t time, const std::vector<int64_t>& reach) const {
    const int64_t last = _lastTicks[index];
    return last != AV_NOPTS_VALUE && time != AV_NOPTS_VALUE &&
           (time - last > reach[index] || last - time > reach[index]);
}

bool StrayBlockTimes::stray(const AVPacket& packet) const {
    return _lastTicks[packet.stream_index] != AV_NOPTS_VALUE &&
           (timeOf(packet) == AV_NOPTS_VALUE || far(packet.stream_index, timeOf(packet)));
}

bool StrayBlockTimes::lookAhead(AVPacket* packet, const Reader& readStored, const std::vector<int64_t>& reach,
                                bool farOnes) {
    const int index = packet->stream_index;
    const int64_t last = _lastTicks[index];
    std::vector<AVPacket*> strays{packet};
    int64_t next = AV_NOPTS_VALUE;
    size_t nextAt = 0;
    for (size_t i = 0; next == AV_NOPTS_VALUE; ++i) {
        AVPacket* later = _ahead.at(i, kMostAhead, readStored);
        if (!later)
            return false;
        if (later->stream_index != index)
            continue;
        const int64_t time = timeOf(*later);
        if (time != AV_NOPTS_VALUE && !beyond(index, time, reach)) {
            next = time;
            nextAt = i;
        } else if (static_cast<int>(strays.size()) >= kMostStrays) {
            return false;
        } else {
            strays.push_back(later);
        }
    }
    const int64_t count = static_cast<int64_t>(strays.size());
    const std::vector<int64_t> gaps = _decodeTimes[index] && (farOnes || count == 1)
                                          ? reorderedGaps(index, strays.size(), nextAt, readStored, reach)
                                          : std::vector<int64_t>{};
    // Pictures reordered so that the one after shows first leave no span to share: where no gap tells, they keep
    // what they have.
    if (gaps.empty() && next <= last)
        return true;
    for (int64_t k = 0; k < count; ++k) {
        AVPacket* mended = strays[static_cast<size_t>(k)];
        const int64_t time =
            gaps.empty() ? last + av_rescale(next - last, k + 1, count + 1) : gaps[static_cast<size_t>(k)];
        const bool dtsStrays = mended->dts == AV_NOPTS_VALUE || beyond(index, mended->dts, reach);
        mended->pts = time;
        mended->dts = dtsStrays ? time : std::min(mended->dts, time);
    }
    return true;
}

void StrayBlockTimes::placeBetween(AVPacket* packet, const Reader& readStored) {
    const int index = packet->stream_index;
    const AVCodecParameters* par = _context->streams[index]->codecpar;
    const int64_t last = _lastTicks[index], time = timeOf(*packet);
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->video_delay > 0 || last == AV_NOPTS_VALUE ||
        time == AV_NOPTS_VALUE)
        return;
    const int64_t next = nextTime(index, readStored);
    // Shown after the next picture or at or before the last one while the stream goes on from the last: moved.
    if (next != AV_NOPTS_VALUE && next > last + 1 && (time <= last || time >= next)) {
        packet->pts = packet->dts = last + (next - last) / 2;
    }
}

void StrayBlockTimes::placeSound(AVPacket* packet, const Reader& readStored) {
    const int index = packet->stream_index;
    const AVStream* stream = _context->streams[index];
    const int64_t end = _lastEndTicks[index], time = timeOf(*packet);
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || end == AV_NOPTS_VALUE || time == AV_NOPTS_VALUE ||
        packet->duration <= 0)
        return;
    // Matroska keeps whole milliseconds: a block may start a millisecond off where the one before it ends.
    const int64_t slack =
        std::max(av_rescale_q(kSoundSlackUs, AV_TIME_BASE_Q, stream->time_base), packet->duration / 4);
    if (std::llabs(time - end) <= slack)
        return;
    const int64_t next = nextTime(index, readStored);
    // The next block goes on from where the sound stood as though this one lay there: it was moved.
    if (next != AV_NOPTS_VALUE && std::llabs(next - (end + packet->duration)) <= slack) {
        packet->pts = end;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts = end;
    }
}

int64_t StrayBlockTimes::nextTime(int index, const Reader& readStored) {
    for (size_t i = 0;; ++i) {
        const AVPacket* later = _ahead.at(i, kMostAhead, readStored);
        if (!later)
            return AV_NOPTS_VALUE;
        if (later->stream_index == index)
            return timeOf(*later);
    }
}

size_t StrayBlockTimes::shownKept(int index) const {
    return 2 * (static_cast<size_t>(std::max(0, _context->streams[index]->codecpar->video_delay)) + 2);
}

std::vector<int64_t> StrayBlockTimes::reorderedGaps(int index, size_t count, size_t nextAt, const Reader& readStored,
                                                    const std::vector<int64_t>& reach) {
    // The pictures decoded just before the strays and from the next one on (as many again further on each side,
    // for the pictures shown among them): a stray was shown within the span of those decoded nearest it.
    const size_t kept = shownKept(index), near = kept / 2;
    const std::deque<int64_t>& before = _shown[index];
    std::vector<int64_t> after;
    for (size_t i = nextAt; after.size() < kept; ++i) {
        const AVPacket* later = _ahead.at(i, kMostAhead, readStored);
        if (!later)
            break;
        const int64_t time = later->stream_index == index ? timeOf(*later) : AV_NOPTS_VALUE;
        if (time != AV_NOPTS_VALUE && !beyond(index, time, reach))
            after.push_back(time);
    }
    if (before.size() < near || after.size() < near)
        return {};
    int64_t from = INT64_MAX, to = INT64_MIN;
    for (size_t k = 0; k < near; ++k) {
        for (const int64_t time : {before[before.size() - 1 - k], after[k]}) {
            from = std::min(from, time);
            to = std::max(to, time);
        }
    }
    std::vector<int64_t> times;
    for (const int64_t time : before)
        if (time >= from && time <= to)
            times.push_back(time);
    for (const int64_t time : after)
        if (time >= from && time <= to)
            times.push_back(time);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < count + 1)
        return {};
    // A picture taken out of the run leaves a gap of about two of its steps, wider than the stream's usual step
    // (the median): the strays are placed in such gaps, those nearest the middle of where the stream stood and where
    // it comes back first (another stray further on leaves its own), else in the widest.
    std::vector<int64_t> steps;
    for (size_t k = 0; k + 1 < times.size(); ++k)
        steps.push_back(times[k + 1] - times[k]);
    std::vector<int64_t> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const int64_t usual = sorted[sorted.size() / 2];
    const int64_t middle = _lastTicks[index] + (after.front() - _lastTicks[index]) / 2;
    const auto distance = [&](size_t k) { return std::llabs(times[k] + steps[k] / 2 - middle); };
    std::vector<size_t> gaps(steps.size());
    for (size_t k = 0; k < gaps.size(); ++k)
        gaps[k] = k;
    std::stable_sort(gaps.begin(), gaps.end(), [&](size_t a, size_t b) {
        const bool holeA = 2 * steps[a] > 3 * usual, holeB = 2 * steps[b] > 3 * usual;
        if (holeA != holeB)
            return holeA;
        return holeA ? distance(a) < distance(b) : steps[a] > steps[b];
    });
    gaps.resize(count);
    std::sort(gaps.begin(), gaps.end());
    // A gap of several steps left by pictures taken out in a row: each stray in turn takes its first place.
    std::vector<int64_t> places;
    for (const size_t k : gaps) {
        const int64_t missing = usual > 0 ? std::max<int64_t>(2, (steps[k] + usual / 2) / usual) : 2;
        places.push_back(times[k] + steps[k] / missing);
    }
    return places;
}

void StrayBlockTimes::placeMovedFirst(AVPacket* packet, const Reader& readStored) {
    const int index = packet->stream_index;
    MovedFirstPackets first(_farTicks[index]);
    std::vector<AVPacket*> packets{packet};
    bool more = first.add(timeOf(*packet));
    for (size_t i = 0; more; ++i) {
        AVPacket* later = _ahead.at(i, kMostAhead, readStored);
        if (!later)
            break;
        if (later->stream_index != index)
            continue;
        more = first.add(timeOf(*later));
        packets.push_back(later);
    }
    const auto placed = first.placement();
    for (size_t k = 0; placed && k < placed->strays; ++k)
        packets[k]->pts = packets[k]->dts = placed->timeOf(k);
}

bool StrayBlockTimes::othersJumpToo(const AVPacket& packet) const {
    // A damaged cluster time moves every block of the cluster; a stream that goes on where it was beside the jump
    // (sound under a picture held for a pause, pictures over a gap in the sound) shows the jump is the file's own.
    // So does a stream already read up to about the stray packet's time (sound stored after the pictures of a gap
    // it leaves).
    if (const int64_t time = timeOf(packet); time != AV_NOPTS_VALUE) {
        const AVRational base = _context->streams[packet.stream_index]->time_base;
        for (size_t k = 0; k < _watched.size(); ++k)
            if (static_cast<int>(k) != packet.stream_index && _watched[k] && _lastTicks[k] != AV_NOPTS_VALUE &&
                !far(static_cast<int>(k), av_rescale_q(time, base, _context->streams[k]->time_base)))
                return false;
    }
    std::vector<bool> seen(_watched.size(), false);
    seen[packet.stream_index] = true;
    for (size_t i = 0; i < _ahead.size(); ++i) {
        const AVPacket* ahead = &_ahead[i];
        const int k = ahead->stream_index;
        if (k < 0 || k >= static_cast<int>(seen.size()) || !_watched[k] || seen[k] || _lastTicks[k] == AV_NOPTS_VALUE)
            continue;
        seen[k] = true;
        if (const int64_t time = timeOf(*ahead); time != AV_NOPTS_VALUE && !far(k, time))
            return false;
    }
    return true;
}

void StrayBlockTimes::startRun(const AVPacket& packet) {
    // Where a stream's first packet of the run lies from where its last packet ends: a sound stream's tells the
    // shift exactly; without one, the packet's own stream's (a picture a frame after the last one).
    const auto shiftOf = [this](const AVPacket& first) {
        const int k = first.stream_index;
        const AVStream* stream = _context->streams[k];
        int64_t end = _lastEndTicks[k];
        if (end == AV_NOPTS_VALUE) {
            const AVRational rate = stream->avg_frame_rate;
            const bool rated = rate.num > 0 && rate.den > 0;
            end =
                _lastTicks[k] + (rated ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream->time_base)) : 1);
        }
        return av_rescale_q(timeOf(first) - end, stream->time_base, AV_TIME_BASE_Q);
    };
    _runShiftUs = far(packet.stream_index, timeOf(packet)) ? shiftOf(packet) : 0;
    std::vector<bool> seen(_watched.size(), false);
    for (size_t i = 0; i <= _ahead.size(); ++i) {
        const AVPacket& p = i == 0 ? packet : _ahead[i - 1];
        const int k = p.stream_index;
        if (k < 0 || k >= static_cast<int>(seen.size()) || !_watched[k] || seen[k] || !far(k, timeOf(p)))
            continue;
        seen[k] = true;
        if (_context->streams[k]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && _lastEndTicks[k] != AV_NOPTS_VALUE) {
            _runShiftUs = shiftOf(p);
            return;
        }
    }
}

void StrayBlockTimes::followRun(AVPacket* packet) const {
    if (_runShiftUs == 0)
        return;
    const int index = packet->stream_index;
    const int64_t shift = av_rescale_q(_runShiftUs, AV_TIME_BASE_Q, _context->streams[index]->time_base);
    for (int64_t* time : {&packet->pts, &packet->dts})
        if (*time != AV_NOPTS_VALUE && far(index, *time) && !far(index, *time - shift))
            *time -= shift;
}

} // namespace mediacore

namespace mediacore {

void StrayBlockTimes::rebuildDecodeTime(AVPacket* packet) {
    std::optional<DecodeTimeRebuilder>& rebuilder = _decodeTimes[packet->stream_index];
    if (!rebuilder || packet->pts == AV_NOPTS_VALUE)
        return;
    const int64_t dts = rebuilder->next(packet->pts, std::max<int64_t>(1, packet->duration));
    if (_runShiftUs != 0 || _strayMet[packet->stream_index])
        packet->dts = dts;
}

} // namespace mediacore
