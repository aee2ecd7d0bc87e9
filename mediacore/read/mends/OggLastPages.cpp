#include "OggLastPages.h"

#include "OggPages.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <string_view>

namespace mediacore {

namespace {
// The granule's unit, and what it counts before the stream's first sample; 0 where it does not count samples.
int granuleRate(const AVCodecParameters& par, int64_t& before) {
    before = 0;
    switch (par.codec_id) {
    case AV_CODEC_ID_OPUS:
        // At 48 kHz whatever the rate, the decoder's pre-skip included.
        before = par.initial_padding;
        return 48000;
    case AV_CODEC_ID_VORBIS:
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_SPEEX:
        return par.sample_rate;
    default:
        return 0;
    }
}
} // namespace

bool OggLastPages::find(const std::string& path, const AVFormatContext& context) {
    _streams.assign(context.nb_streams, Stream{});
    if (!context.iformat || std::string_view(context.iformat->name) != "ogg")
        return false;
    struct Found {
        uint32_t serial = 0;
        int64_t before = -1; // the granule of the stream's last page before its end
        OggPages::Page last;
        bool ended = false;
    };
    std::vector<Found> found;
    // A link opens all its streams before any of them carries data: a page that opens a stream after a page that
    // did not starts the next link.
    bool opening = true, chained = false;
    OggPages::walk(path, [&](const OggPages::Page& page) {
        if (page.flags & OggPages::kBeginsStream) {
            if (!opening) {
                chained = true;
                return false;
            }
            found.push_back(Found{page.serial, -1, OggPages::Page{}, false});
            return true;
        }
        opening = false;
        for (Found& stream : found)
            if (stream.serial == page.serial && !stream.ended) {
                if (page.flags & OggPages::kEndsStream) {
                    stream.last = page;
                    stream.ended = true;
                } else if (page.granule != -1) {
                    stream.before = page.granule;
                }
            }
        return true;
    });
    // The reader numbers the streams in the order their first pages come.
    if (found.size() != context.nb_streams)
        return chained;
    for (size_t i = 0; i < found.size(); ++i) {
        const AVStream* stream = context.streams[i];
        int64_t padding = 0;
        const int rate = granuleRate(*stream->codecpar, padding);
        const Found& f = found[i];
        // A last page that starts with the rest of a packet starts after where the page before ends.
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || rate <= 0 || !f.ended || f.before < 0 ||
            f.last.granule < f.before || (f.last.flags & OggPages::kContinues))
            continue;
        const AVRational granule{1, rate};
        _streams[i].lastPage = f.last.position;
        _streams[i].startTicks = av_rescale_q(f.before - padding, granule, stream->time_base);
        _streams[i].endTicks = av_rescale_q(f.last.granule - padding, granule, stream->time_base);
    }
    return chained;
}

void OggLastPages::restart() {
    for (Stream& stream : _streams) {
        stream.seen = false;
        stream.shift = AV_NOPTS_VALUE;
    }
}

void OggLastPages::stamp(AVPacket& packet) {
    if (packet.stream_index < 0 || static_cast<size_t>(packet.stream_index) >= _streams.size())
        return;
    Stream& s = _streams[packet.stream_index];
    if (s.lastPage < 0 || packet.pos != s.lastPage) {
        s.seen = true;
        return;
    }
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (!s.seen) {
        // The page's first packet: the reader timed it where the seek landed.
        s.seen = true;
        if (time != AV_NOPTS_VALUE)
            s.shift = s.startTicks - time;
    }
    if (s.shift == AV_NOPTS_VALUE || time == AV_NOPTS_VALUE)
        return;
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts += s.shift;
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts += s.shift;
    // The last packet's length the reader works out from the samples before it on the page, which it did not count.
    const int64_t start = time + s.shift;
    if (start < s.endTicks && (packet.duration <= 0 || start + packet.duration > s.endTicks))
        packet.duration = s.endTicks - start;
}

} // namespace mediacore
