/*
 * Each function takes the first video packet's start as the reference, and measures the sound
 * streams' packets against it.
 */
#include "StreamStartAlignment.h"

#include <algorithm>

namespace mediacore {

bool StreamStartAlignment::videoStart(const std::vector<Stream>& streams, int64_t& startUs) {
    // The first video stream with a packet gives the start, and later video streams are not
    // consulted.
    for (const Stream& stream : streams)
        if (stream.video && !stream.packets.empty()) {
            startUs = stream.packets.front().startUs;
            return true;
        }
    return false;
}

bool StreamStartAlignment::decidable(const std::vector<Stream>& streams) {
    int64_t start = 0;
    const bool hasVideo = videoStart(streams, start);
    for (const Stream& stream : streams) {
        if (stream.packets.empty())
            return false;
        if (stream.video || !hasVideo)
            continue;
        const Packet& last = stream.packets.back();
        // The middle of this stream's last buffered packet still lies before the video start, so
        // more of its packets may need to be left out.
        if (last.startUs + last.durationUs / 2 < start)
            return false;
    }
    return true;
}

int64_t StreamStartAlignment::soundLeadUs(const std::vector<Stream>& streams) {
    int64_t start = 0;
    if (!videoStart(streams, start))
        return 0;
    int64_t lead = 0;
    for (const Stream& stream : streams)
        if (!stream.video && !stream.packets.empty())
            lead = std::max(lead, start - stream.packets.front().startUs);
    return lead;
}

std::vector<size_t> StreamStartAlignment::leftOut(const std::vector<Stream>& streams, int64_t videoWaitsUs) {
    std::vector<size_t> counts(streams.size(), 0);
    int64_t start = 0;
    if (!videoStart(streams, start))
        return counts;
    start -= videoWaitsUs;
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].video)
            continue;
        const std::vector<Packet>& packets = streams[i].packets;
        // E.g. start 1000000 and no wait, with 21333 us packets at 960000, 981333 and 1002666: the
        // first two middles fall before the start, so 2 are left out.
        while (counts[i] < packets.size() && packets[counts[i]].startUs + packets[counts[i]].durationUs / 2 < start)
            ++counts[i];
    }
    return counts;
}

} // namespace mediacore
