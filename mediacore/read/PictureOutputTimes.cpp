#include "PictureOutputTimes.h"

#include <algorithm>
#include <string_view>

namespace mediacore {

namespace {
bool mpegVideo(const AVCodecParameters& par) {
    return par.codec_type == AVMEDIA_TYPE_VIDEO &&
           (par.codec_id == AV_CODEC_ID_MPEG2VIDEO || par.codec_id == AV_CODEC_ID_MPEG1VIDEO);
}

// One picture at the stream's rate (stream ticks), for packets that state no duration; 0 when no rate is known.
int64_t frameTicksOf(const AVStream& source) {
    const AVRational rate = source.avg_frame_rate.num > 0 ? source.avg_frame_rate : source.r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), source.time_base) : 0;
}
} // namespace

PictureOutputTimes::PictureOutputTimes() = default;
PictureOutputTimes::~PictureOutputTimes() = default;

void PictureOutputTimes::reset(const AVFormatContext& context) {
    _ahead.clear();
    _pendingRc = 0;
    _streams.clear();
    _streams.resize(context.nb_streams);
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* source = context.streams[i];
        if (!mpegVideo(*source->codecpar))
            continue;
        auto stream = std::make_unique<Stream>();
        stream->mpeg = true;
        stream->delay = 1;
        stream->frameTicks = frameTicksOf(*source);
        _streams[i] = std::move(stream);
    }
    // Other containers store presentation times, or (MPEG-4 Part 2 in an AVI) the reader works them out itself.
    const std::string_view format = context.iformat ? context.iformat->name : "";
    const bool programStream = format == "mpeg";
    if (format != "avi" && !programStream)
        return;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* source = context.streams[i];
        const AVCodecParameters* par = source->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->codec_id != AV_CODEC_ID_H264 ||
            (par->video_delay <= 0 && !programStream))
            continue;
        auto stream = std::make_unique<Stream>();
        stream->delay = std::max(par->video_delay, 0);
        stream->fillsUntimed = programStream;
        stream->frameTicks = frameTicksOf(*source);
        if (!stream->order.open(*par))
            continue; // left as the file times it
        _streams[i] = std::move(stream);
    }
}

bool PictureOutputTimes::mayLeavePicturesUntimed(const AVFormatContext& context) {
    for (unsigned i = 0; i < context.nb_streams; ++i)
        if (mpegVideo(*context.streams[i]->codecpar))
            return true;
    return false;
}

int PictureOutputTimes::leavesPicturesUntimed(AVFormatContext& context) {
    PacketPtr packet = makePacket();
    if (!packet)
        return AVERROR(ENOMEM);
    // A stream times its key pictures where it is written to be sought in, and any picture at least every 0.7 s.
    // The first picture read is passed over: a recording may start inside a packet whose time came before it.
    int rc = 0, pictures = 0, keys = 0;
    while (keys < kUntimedWatchedKeys && pictures < kUntimedWatchedPictures &&
           (rc = av_read_frame(&context, packet.get())) >= 0) {
        const int index = packet->stream_index;
        if (index >= 0 && static_cast<unsigned>(index) < context.nb_streams &&
            mpegVideo(*context.streams[index]->codecpar) && pictures++ > 0 && mpegPictureType(*packet) == 1) {
            ++keys;
            if (packet->pts == AV_NOPTS_VALUE) {
                av_packet_unref(packet.get());
                return 1;
            }
        }
        av_packet_unref(packet.get());
    }
    return rc == AVERROR_EXIT ? rc : 0;
}

int PictureOutputTimes::read(AVPacket* packet, const Reader& readStored) {
    while (true) {
        if (!_ahead.empty() && !_ahead.front().waiting) {
            av_packet_move_ref(packet, _ahead.front().packet.get());
            _ahead.pop_front();
            return 0;
        }
        if (_pendingRc < 0) {
            const int rc = _pendingRc;
            _pendingRc = 0;
            return rc;
        }
        const bool timing = std::any_of(_streams.begin(), _streams.end(), [](const auto& s) { return s != nullptr; });
        if (!timing && _ahead.empty())
            return readStored(packet);
        PacketPtr next = makePacket();
        if (!next)
            return AVERROR(ENOMEM);
        if (const int rc = readStored(next.get()); rc < 0) {
            _pendingRc = rc;
            flush();
            continue;
        }
        take(std::move(next));
        if (_ahead.size() > kMostAhead && _ahead.front().waiting) {
            // A picture order count no later picture comes below (damage): what is held goes out as it would at
            // the end of the stream.
            if (Stream* stream = _streams[static_cast<size_t>(_ahead.front().packet->stream_index)].get())
                while (!stream->held.empty())
                    letOut(*stream, AV_NOPTS_VALUE);
        }
    }
}

void PictureOutputTimes::take(PacketPtr packet) {
    const int index = packet->stream_index;
    Stream* stream = index >= 0 && static_cast<size_t>(index) < _streams.size() ? _streams[index].get() : nullptr;
    if (stream && stream->mpeg) {
        takeMpeg(*stream, std::move(packet));
        return;
    }
    if (stream && stream->fillsUntimed) {
        takeFillingUntimed(*stream, std::move(packet));
        return;
    }
    if (stream && packet->pts != AV_NOPTS_VALUE) {
        // The file times its pictures itself after all.
        while (!stream->held.empty())
            letOut(*stream, AV_NOPTS_VALUE);
        _streams[index].reset();
        stream = nullptr;
    }
    int order = 0;
    bool key = false;
    if (!stream || packet->dts == AV_NOPTS_VALUE || !stream->order.read(*packet, order, key)) {
        // Nothing a decoder gives out a picture for: shown, if at all, as it is decoded.
        if (stream && packet->pts == AV_NOPTS_VALUE)
            packet->pts = packet->dts;
        _ahead.push_back({std::move(packet), false});
        return;
    }
    const int64_t dts = packet->dts;
    _ahead.push_back({std::move(packet), true});
    stream->held.push_back({&_ahead.back(), order, key});
    if (stream->held.size() > static_cast<size_t>(stream->delay))
        letOut(*stream, dts);
}

void PictureOutputTimes::takeMpeg(Stream& stream, PacketPtr packet) {
    const int type = packet->dts != AV_NOPTS_VALUE ? mpegPictureType(*packet) : 0;
    if (type == 0) {
        _ahead.push_back({std::move(packet), false});
        return;
    }
    if (type == 3) {
        if (packet->pts == AV_NOPTS_VALUE)
            packet->pts = packet->dts;
        shown(stream, *packet);
        _ahead.push_back({std::move(packet), false});
        return;
    }
    // The held picture is shown as this one is decoded.
    if (!stream.held.empty())
        letOut(stream, packet->dts);
    const bool timed = packet->pts != AV_NOPTS_VALUE;
    if (timed)
        shown(stream, *packet);
    const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    _ahead.push_back({std::move(packet), !timed});
    if (!timed)
        stream.held.push_back({&_ahead.back(), 0, key});
}

void PictureOutputTimes::takeFillingUntimed(Stream& stream, PacketPtr packet) {
    // Every picture goes through the parser, timed or not, so that it follows the picture order counts.
    int order = 0;
    bool key = false;
    const bool picture = stream.order.read(*packet, order, key);
    const int64_t step = packet->duration > 0 ? packet->duration : stream.frameTicks;
    if (picture && packet->dts == AV_NOPTS_VALUE && packet->pts == AV_NOPTS_VALUE && stream.lastDts != AV_NOPTS_VALUE &&
        stream.lastDtsStep > 0)
        packet->dts = stream.lastDts + stream.lastDtsStep;
    if (picture && packet->dts != AV_NOPTS_VALUE) {
        stream.lastDts = packet->dts;
        stream.lastDtsStep = step;
    }
    if (!picture || packet->dts == AV_NOPTS_VALUE) {
        // Nothing a decoder gives out a picture for, or a picture before any time is known (the tail of one cut
        // in half by a seek): passed on as the file has it.
        _ahead.push_back({std::move(packet), false});
        return;
    }
    // A picture the file times waits too: what the decoder lets out before it comes first.
    const int64_t dts = packet->dts;
    _ahead.push_back({std::move(packet), true});
    stream.held.push_back({&_ahead.back(), order, key});
    if (stream.held.size() > static_cast<size_t>(stream.delay))
        letOut(stream, dts);
}

void PictureOutputTimes::shown(Stream& stream, const AVPacket& packet) {
    stream.lastPts = stream.lastPts == AV_NOPTS_VALUE ? packet.pts : std::max(stream.lastPts, packet.pts);
    stream.lastDuration = packet.duration > 0 ? packet.duration : stream.frameTicks;
}

int PictureOutputTimes::mpegPictureType(const AVPacket& packet) {
    // A picture header: start code 00 00 01 00, ten bits of temporal reference, three of the coding type.
    for (int i = 0; i + 5 < packet.size; ++i)
        if (packet.data[i] == 0 && packet.data[i + 1] == 0 && packet.data[i + 2] == 1 && packet.data[i + 3] == 0)
            return (packet.data[i + 5] >> 3) & 7;
    return 0;
}

void PictureOutputTimes::letOut(Stream& stream, int64_t pts) {
    // As FFmpeg's H.264 decoder chooses: the lowest count held, looking no further than the next key picture, whose
    // counts start again.
    size_t out = 0;
    for (size_t i = 1; i < stream.held.size() && !stream.held[i].key; ++i)
        if (stream.held[i].order < stream.held[out].order)
            out = i;
    Entry& entry = *stream.held[out].entry;
    AVPacket* packet = entry.packet.get();
    if (pts == AV_NOPTS_VALUE)
        pts =
            stream.lastPts != AV_NOPTS_VALUE ? stream.lastPts + std::max<int64_t>(1, stream.lastDuration) : packet->dts;
    // Never shown before it is decoded, which no muxer takes; a time the file states is kept.
    if (packet->pts == AV_NOPTS_VALUE)
        packet->pts = std::max(pts, packet->dts);
    stream.lastPts = packet->pts;
    stream.lastDuration = packet->duration > 0 ? packet->duration : stream.frameTicks;
    entry.waiting = false;
    stream.held.erase(stream.held.begin() + static_cast<std::ptrdiff_t>(out));
}

void PictureOutputTimes::flush() {
    for (auto& stream : _streams)
        if (stream)
            while (!stream->held.empty())
                letOut(*stream, AV_NOPTS_VALUE);
}

} // namespace mediacore
