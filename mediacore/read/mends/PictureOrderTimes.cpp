#include "PictureOrderTimes.h"

#include "StrayBlockTimes.h"
#include "read/StreamRecords.h"

#include <algorithm>
#include <cstdlib>

namespace mediacore {

namespace {
struct Item {
    int order;
    int64_t time;
    int64_t weight; // a picture given before outweighs all the others: its time stays
    bool own;
};

// The median of `steps`, 0 when there is none.
int64_t medianOf(std::vector<int64_t> steps) {
    if (steps.empty())
        return 0;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}
} // namespace

void PictureOrderTimes::reset(const AVFormatContext& context, const std::vector<bool>& watched) {
    _ahead.clear();
    _following = false;
    _streams.clear();
    _streams.resize(context.nb_streams);
    for (unsigned i = 0; i < context.nb_streams && i < watched.size(); ++i) {
        const AVStream* source = context.streams[i];
        const AVCodecParameters* par = source->codecpar;
        if (!watched[i] || par->codec_type != AVMEDIA_TYPE_VIDEO || par->video_delay <= 0)
            continue;
        auto stream = std::make_unique<Stream>();
        if (!stream->counter.open(*par))
            continue;
        // As near as a Matroska block's time set anew strays while it still looks reordered (StrayBlockTimes).
        const int64_t reachUs =
            std::max(StrayBlockTimes::kNearPictureUs, StreamRecords::frameLengthUs(source) * (par->video_delay + 2));
        stream->reach = av_rescale_q(reachUs, AV_TIME_BASE_Q, source->time_base);
        stream->decodeTimes.emplace(par->video_delay);
        _streams[i] = std::move(stream);
        _following = true;
    }
}

int PictureOrderTimes::read(AVPacket* packet, const Reader& readStored) {
    if (!_following)
        return readStored(packet);
    // Every packet read goes by the picture order counts, in the order read.
    const Reader counting = [this, &readStored](AVPacket* read) {
        const int rc = readStored(read);
        if (rc >= 0)
            count(*read);
        return rc;
    };
    if (const int rc = _ahead.next(packet, counting); rc < 0)
        return rc;
    const int index = packet->stream_index;
    if (index < 0 || static_cast<size_t>(index) >= _streams.size() || !_streams[index])
        return 0;
    Stream& stream = *_streams[index];
    if (place(packet, counting))
        stream.placed = true;
    if (packet->pts != AV_NOPTS_VALUE) {
        const int64_t dts = stream.decodeTimes->next(packet->pts, std::max<int64_t>(1, packet->duration));
        if (stream.placed)
            packet->dts = dts;
    }
    return 0;
}

void PictureOrderTimes::count(const AVPacket& packet) {
    const int index = packet.stream_index;
    if (index < 0 || static_cast<size_t>(index) >= _streams.size() || !_streams[index])
        return;
    Stream& stream = *_streams[index];
    Counted counted{packet.pos, 0, false, false};
    counted.picture = stream.counter.read(packet, counted.order, counted.key);
    counted.key = counted.key || (packet.flags & AV_PKT_FLAG_KEY);
    stream.counted.push_back(counted);
    // Packets are given in the order they are read; a bound all the same, should one never be given.
    if (stream.counted.size() > 4 * kPacketsAhead)
        stream.counted.pop_front();
}

const PictureOrderTimes::Counted* PictureOrderTimes::countedFor(const Stream& stream, const AVPacket& packet) {
    if (packet.pos < 0)
        return stream.counted.empty() ? nullptr : &stream.counted.front();
    for (const Counted& counted : stream.counted)
        if (counted.position == packet.pos)
            return &counted;
    return nullptr;
}

bool PictureOrderTimes::place(AVPacket* packet, const Reader& readStored) {
    Stream& stream = *_streams[packet->stream_index];
    const Counted* found = countedFor(stream, *packet);
    if (!found)
        return false;
    const Counted own = *found;
    // Those before it in the file were given (or passed over) already.
    while (!stream.counted.empty()) {
        const bool it = &stream.counted.front() == found;
        stream.counted.pop_front();
        if (it)
            break;
    }
    if (!own.picture)
        return false;
    if (own.key)
        stream.given.clear();
    const int64_t shown = placed(stream, *packet, own, readStored);
    const bool changed = shown != AV_NOPTS_VALUE && shown != packet->pts;
    if (changed) {
        packet->pts = shown;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts = std::min(packet->dts, shown);
    }
    if (packet->pts != AV_NOPTS_VALUE) {
        stream.given.push_back({own.order, packet->pts});
        if (stream.given.size() > kPicturesKept)
            stream.given.pop_front();
    }
    return changed;
}

int64_t PictureOrderTimes::placed(const Stream& stream, const AVPacket& packet, const Counted& own,
                                  const Reader& readStored) {
    if (packet.pts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    std::vector<Item> items;
    const int64_t heavy = static_cast<int64_t>(kPicturesKept + kPicturesAhead + 2);
    for (const Shown& given : stream.given)
        items.push_back({given.order, given.time, heavy, false});
    items.push_back({own.order, packet.pts, 1, true});
    for (size_t i = 0, pictures = 0; pictures < kPicturesAhead && i < kPacketsAhead; ++i) {
        const AVPacket* later = _ahead.at(i, StrayBlockTimes::kMostAhead, readStored);
        if (!later)
            break;
        if (later->stream_index != packet.stream_index)
            continue;
        const Counted* counted = countedFor(stream, *later);
        // The counts start again at the next key picture: no further.
        if (!counted || counted->key)
            break;
        if (!counted->picture)
            continue;
        ++pictures;
        // One further off is not looked at: in a run of blocks that stepped back or ahead together.
        if (later->pts != AV_NOPTS_VALUE && std::llabs(later->pts - packet.pts) <= stream.reach)
            items.push_back({counted->order, later->pts, 1, false});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
    const size_t n = items.size();
    bool rising = true;
    for (size_t k = 1; k < n; ++k) {
        // Two pictures of one count: fields, or counts that tell nothing here.
        if (items[k].order == items[k - 1].order)
            return AV_NOPTS_VALUE;
        rising = rising && items[k].time >= items[k - 1].time;
    }
    if (rising)
        return AV_NOPTS_VALUE;
    // The heaviest run of times that rise in the order of the counts ending at each picture (`up`) and starting there
    // (`down`): the picture stands in a heaviest run where the two add up to the heaviest of all.
    std::vector<int64_t> up(n), down(n);
    std::vector<size_t> before(n, n);
    for (size_t k = 0; k < n; ++k) {
        up[k] = items[k].weight;
        for (size_t j = 0; j < k; ++j)
            if (items[j].time <= items[k].time && up[j] + items[k].weight > up[k]) {
                up[k] = up[j] + items[k].weight;
                before[k] = j;
            }
    }
    for (size_t k = n; k-- > 0;) {
        down[k] = items[k].weight;
        for (size_t j = k + 1; j < n; ++j)
            if (items[j].time >= items[k].time)
                down[k] = std::max(down[k], down[j] + items[k].weight);
    }
    const size_t self = static_cast<size_t>(
        std::find_if(items.begin(), items.end(), [](const Item& item) { return item.own; }) - items.begin());
    size_t last = 0;
    for (size_t k = 1; k < n; ++k)
        if (up[k] > up[last])
            last = k;
    const int64_t best = up[last];
    if (up[self] + down[self] - 1 == best)
        return AV_NOPTS_VALUE;
    // A run that leaves out a picture given before, or many of those read: counts that do not tell the order shown
    // (started again where no key picture says so), and the times are left as the file has them.
    std::vector<bool> inRun(n, false);
    size_t runLength = 0;
    for (size_t k = last; k < n; k = before[k]) {
        inRun[k] = true;
        ++runLength;
    }
    const int64_t given = static_cast<int64_t>(stream.given.size());
    if (best < given * heavy || 3 * (n - runLength) > n)
        return AV_NOPTS_VALUE;
    // Between its neighbours in the run, a share of the span for each picture left out between them.
    size_t from = self, to = self;
    while (from < n && !inRun[from])
        from = from == 0 ? n : from - 1;
    while (to < n && !inRun[to])
        ++to;
    std::vector<int64_t> steps;
    for (size_t k = 1; k < n; ++k)
        if (inRun[k] && inRun[k - 1])
            steps.push_back(items[k].time - items[k - 1].time);
    const int64_t step = medianOf(steps);
    const int64_t first = from < n ? static_cast<int64_t>(from) : -1;
    const int64_t place = static_cast<int64_t>(self) - first;
    int64_t time = AV_NOPTS_VALUE;
    if (from < n && to < n)
        time = items[from].time + (items[to].time - items[from].time) * place / (static_cast<int64_t>(to) - first);
    else if (step > 0 && from < n)
        time = items[from].time + step * place;
    else if (step > 0)
        time = items[to].time - step * (static_cast<int64_t>(to) - static_cast<int64_t>(self));
    // No further than a picture strays while it still looks reordered.
    return time != AV_NOPTS_VALUE && std::llabs(time - packet.pts) <= stream.reach ? time : AV_NOPTS_VALUE;
}

} // namespace mediacore
