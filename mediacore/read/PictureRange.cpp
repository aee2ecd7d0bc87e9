#include "PictureRange.h"

#include "Demuxer.h"
#include "StreamRecords.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace mediacore {

namespace {

// Reads the stream's packets from where the demuxer stands: the first start at or after `target`, where the last
// picture read ends, whether a picture before `target` was seen, and whether a key picture starting at or before it
// was (the read began early enough).
struct Scan {
    int64_t first = INT64_MAX;
    int64_t lastEnd = 0;
    int64_t previous = INT64_MIN; // the latest start before `target`
    int64_t previousEnd = 0;      // where that picture ends (0: its length is not stated)
    bool sawEarlier = false;
    bool sawKey = false;
    int rc = 0;
};

Scan scan(Demuxer& demuxer, int stream, int64_t target) {
    Scan result;
    PacketPtr packet = makePacket();
    int rc;
    while ((rc = demuxer.read(packet.get())) >= 0) {
        if (packet->stream_index == stream && packet->pts == AV_NOPTS_VALUE) {
            // Only a decoder tells when such a picture starts (program streams time the first of a group alone).
            av_packet_unref(packet.get());
            result.rc = AVERROR(ENOSYS);
            return result;
        }
        if (packet->stream_index == stream) {
            if (packet->pts >= target) {
                result.first = std::min(result.first, packet->pts);
            } else {
                result.sawEarlier = true;
                if (packet->pts > result.previous) {
                    result.previous = packet->pts;
                    result.previousEnd = packet->duration > 0 ? packet->pts + packet->duration : 0;
                }
            }
            if ((packet->flags & AV_PKT_FLAG_KEY) && packet->pts <= target)
                result.sawKey = true;
            result.lastEnd = std::max(result.lastEnd, packet->pts + std::max<int64_t>(packet->duration, 0));
            // Pictures are decoded before they are shown: once one is decoded after the earliest start found,
            // no later packet shows an earlier one. Right after a seek a reordering stream's first packets may
            // carry no decoding time, and their start says nothing of the pictures still to come.
            if (result.first != INT64_MAX && packet->dts != AV_NOPTS_VALUE && packet->dts >= result.first) {
                av_packet_unref(packet.get());
                return result;
            }
        }
        av_packet_unref(packet.get());
    }
    result.rc = Demuxer::endsReading(rc) ? 0 : rc;
    return result;
}

} // namespace

int64_t PictureRange::edgeTicks(const Demuxer& demuxer, int stream, int64_t timeUs) {
    if (timeUs == INT64_MAX)
        return INT64_MAX;
    const AVRational timeBase = demuxer.stream(stream)->time_base;
    // In half microseconds, so that a time rounded from a tick to the nearest µs lies within one unit of it.
    const int64_t halves = 2 * (timeUs + demuxer.originUs()) - 1;
    return av_rescale_q_rnd(halves, AVRational{1, 2 * AV_TIME_BASE}, timeBase,
                            static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
}

PictureRange::Edge PictureRange::edgeAt(Demuxer& demuxer, int stream, int64_t timeUs) {
    const int64_t target = edgeTicks(demuxer, stream, timeUs);
    // A seek that lands inside a group of pictures (a transport stream's lands by bytes near the time) may pass
    // over a picture decoded before the landing and shown after the time: an MPEG-2 P-picture sent three pictures
    // ahead of its place. A picture is shown after every picture decoded before its group's key picture, so a read
    // from a key picture at or before the time misses none; until one is read, the seek steps back.
    Scan found;
    if (timeUs > 0)
        for (int64_t back = 0; back <= kLongestStepBackUs && timeUs - back > 0; back = back ? 2 * back : 1'000'000) {
            if (demuxer.seek(timeUs - back) < 0)
                break;
            found = scan(demuxer, stream, target);
            if (found.rc < 0 || (found.sawKey && found.sawEarlier))
                break;
        }
    // No landing before the time in a group whose key picture was read (or no seek): from the file's start.
    if (found.rc >= 0 && !(found.sawEarlier && found.sawKey)) {
        if (int rc = demuxer.rewind(); rc < 0)
            return Edge{INT64_MAX, 0, rc};
        found = scan(demuxer, stream, target);
    }
    Edge edge{found.first, found.lastEnd, found.rc, found.sawEarlier};
    // Pictures missing between the one before the time and the next (a camera's empty chunks): the gap starts where
    // the picture before ends. Only pictures shown in the order they are read tell their neighbours apart this way.
    const AVStream* video = demuxer.stream(stream);
    const int64_t step = av_rescale_q(StreamRecords::frameLengthUs(video), AV_TIME_BASE_Q, video->time_base);
    if (found.rc >= 0 && video->codecpar->video_delay == 0 && step > 0 && found.previous != INT64_MIN &&
        found.first != INT64_MAX) {
        const int64_t previousEnd = found.previousEnd > 0 ? found.previousEnd : found.previous + step;
        if (2 * (found.first - found.previous) > 3 * step && previousEnd < found.first)
            edge.gapStart = previousEnd;
    }
    return edge;
}

int64_t PictureRange::leadingSoundStartUs(const Demuxer& demuxer, int videoStream, int64_t startUs, int64_t pictureUs) {
    const int audio = demuxer.firstAudioStream();
    if (audio < 0)
        return pictureUs;
    const AVStream* sound = demuxer.stream(audio);
    const int64_t soundUs = std::max(
        startUs, sound->start_time != AV_NOPTS_VALUE ? demuxer.toMicroseconds(audio, sound->start_time) : int64_t{0});
    const int64_t frameUs = StreamRecords::frameLengthUs(demuxer.stream(videoStream));
    return pictureUs - soundUs >= std::max<int64_t>(frameUs, 1) ? soundUs : pictureUs;
}

std::vector<bool> PictureRange::picturesIn(const std::string& path, const std::vector<Range>& ranges) {
    Demuxer demuxer;
    if (demuxer.open(path) < 0)
        return {};
    const int stream = demuxer.firstVideoStream();
    std::vector<bool> result;
    for (const Range& range : ranges) {
        if (stream < 0) {
            result.push_back(true);
            continue;
        }
        const Edge start = edgeAt(demuxer, stream, range.first);
        if (start.rc < 0)
            return {};
        const int64_t stop = range.second == INT64_MAX ? INT64_MAX : edgeTicks(demuxer, stream, range.second);
        result.push_back(start.first != INT64_MAX && holds(start.first, edgeTicks(demuxer, stream, range.first), stop));
    }
    return result;
}

std::vector<PictureRange::Range> PictureRange::aligned(const std::string& path, const std::vector<Range>& ranges) {
    Demuxer demuxer;
    if (demuxer.open(path) < 0)
        return {};
    const int stream = demuxer.firstVideoStream();
    std::vector<Range> result;
    for (const Range& range : ranges) {
        if (stream < 0) {
            result.push_back(range);
            continue;
        }
        const Edge start = edgeAt(demuxer, stream, range.first);
        const Edge stop = edgeAt(demuxer, stream, range.second);
        if (start.rc < 0 || stop.rc < 0)
            return {};
        const int64_t to = stop.first != INT64_MAX ? stop.first : stop.lastEnd;
        // An end in a gap of the pictures stays where it is, one inside the picture before it goes to that picture's
        // end: the gap is time, with its sound.
        const auto inGap = [&](const Edge& edge, int64_t timeUs) {
            return std::max(timeUs, demuxer.toMicroseconds(stream, edge.gapStart));
        };
        const int64_t toUs =
            stop.gapStart != INT64_MAX ? inGap(stop, range.second) : demuxer.toMicroseconds(stream, to);
        if (start.first == INT64_MAX || start.first >= to || start.first >= edgeTicks(demuxer, stream, range.second))
            result.push_back(range);
        else if (start.gapStart != INT64_MAX)
            result.emplace_back(inGap(start, range.first), toUs);
        else if (start.pictureBefore)
            result.emplace_back(demuxer.toMicroseconds(stream, start.first), toUs);
        else
            result.emplace_back(
                leadingSoundStartUs(demuxer, stream, range.first, demuxer.toMicroseconds(stream, start.first)), toUs);
    }
    return result;
}

} // namespace mediacore
