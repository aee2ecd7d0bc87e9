/*
 * Finds where copied sound must start so that it begins with copied pictures, which themselves
 * start on a key picture in the demuxer's index for the video stream.
 */
#include "CopiedPictureLead.h"

#include "read/Demuxer.h"
#include "read/PictureRange.h"
#include "write/CodecCatalog.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace mediacore {

int64_t CopiedPictureLead::soundStartUs(const Demuxer& source, int videoStream, int64_t startUs) {
    if (startUs <= 0 || videoStream < 0)
        return startUs;
    AVStream* video = const_cast<AVStream*>(source.stream(videoStream));
    // A copy of pictures that are all key pictures starts on the first picture in the range.
    if (CodecCatalog::everyPacketKey(video->codecpar->codec_id))
        return startUs;
    const int64_t target = PictureRange::edgeTicks(source, videoStream, startUs);
    // AVSEEK_FLAG_BACKWARD picks the last index entry at or before target; a negative result means
    // the index holds none there.
    const int entry = av_index_search_timestamp(video, target, AVSEEK_FLAG_BACKWARD);
    if (entry < 0)
        return startUs;
    const AVIndexEntry* key = avformat_index_get_entry(video, entry);
    if (!key || !(key->flags & AVINDEX_KEYFRAME))
        return startUs;
    // The clamp keeps the result within [0, startUs], so sound never starts after the range's
    // start.
    return std::clamp<int64_t>(source.toMicroseconds(videoStream, key->timestamp), 0, startUs);
}

} // namespace mediacore
