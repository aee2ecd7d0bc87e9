/*
 * Seeks by reading from the start instead of by time: a first pass, run only while no key picture
 * later than the target is known and the file's end was not reached, records key picture times; a
 * second pass from the start then stops at the chosen key picture and hands it back in `held`.
 */
#include "UntimedKeyPictures.h"

#include "read/Demuxer.h"

#include <algorithm>

namespace mediacore {

void UntimedKeyPictures::note(const AVPacket& packet, int video) {
    // Only a time above the last one kept is added, so `_keys` stays rising for upper_bound and a
    // re-read stretch adds no duplicates.
    if (packet.stream_index == video && (packet.flags & AV_PKT_FLAG_KEY) && packet.pts != AV_NOPTS_VALUE &&
        (_keys.empty() || packet.pts > _keys.back()))
        _keys.push_back(packet.pts);
}

int UntimedKeyPictures::seek(Demuxer& demuxer, int64_t timeUs, PacketPtr& held) {
    held.reset();
    const int video = demuxer.firstVideoStream();
    if (video < 0)
        return demuxer.rewind();
    const int64_t target = demuxer.toTicks(video, timeUs);
    PacketPtr packet = makePacket();
    if (!packet)
        return AVERROR(ENOMEM);
    // Key pictures come in the order they are shown: once one after the target is known, so is the one before it.
    const auto known = [&] { return _toEnd || (!_keys.empty() && _keys.back() > target); };
    int rc = 0;
    if (!known()) {
        if ((rc = demuxer.rewind()) < 0)
            return rc;
        while (!known() && (rc = demuxer.read(packet.get())) >= 0) {
            note(*packet, video);
            av_packet_unref(packet.get());
        }
        if (rc < 0 && !Demuxer::endsReading(rc))
            return rc;
        // Reading ended without a later key picture, so every key picture is known and later seeks
        // skip the first pass.
        if (rc < 0)
            _toEnd = true;
    }
    if ((rc = demuxer.rewind()) < 0)
        return rc;
    // For keys {0, 900, 1800} and a target of 1000 ticks, this points at 1800, so the key picture
    // taken is 900.
    const auto after = std::upper_bound(_keys.begin(), _keys.end(), target);
    // No key picture at or before the target: the rewind just done leaves reading at the file's
    // start.
    if (after == _keys.begin())
        return 0;
    const int64_t key = *(after - 1);
    while ((rc = demuxer.read(packet.get())) >= 0) {
        if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY) && packet->pts == key) {
            held = std::move(packet);
            return 0;
        }
        av_packet_unref(packet.get());
    }
    return Demuxer::endsReading(rc) ? 0 : rc;
}

} // namespace mediacore
