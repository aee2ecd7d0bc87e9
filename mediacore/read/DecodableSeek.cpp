#include "DecodableSeek.h"

#include "Decoder.h"
#include "Demuxer.h"

#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

namespace mediacore {

namespace {
// Packets of the video stream read at most to find the first picture after a seek (a long group of pictures
// whose key frame went missing is given up on, and the seek steps back).
constexpr int kPacketLimit = 1500;
constexpr int kAttempts = 8;

// Whether the times of the pictures read after a seek can be trusted. A program stream times only the pictures
// that start a packet of its own; the reader works the others' times out from the picture before, and right after
// a seek the first "picture" is often the tail of one cut in half, which carries the next picture's time and a
// length of its own: every time worked out from it is off until the next picture the file times. Such a landing
// serves only when that picture (the anchor) comes before the target, so that every picture from the target on
// is timed from it. A stream whose pictures all carry their time needs no anchor.
class Anchor {
public:
    // decodingTimes: the file states each picture's decoding time and no presentation time (AVI), from which the
    // decoder times every picture it gives out.
    Anchor(int64_t target, bool decodingTimes) : _target(target), _decodingTimes(decodingTimes) {}

    // Takes the next video packet read, until the answer is known.
    void take(const AVPacket& packet) {
        const bool first = _read++ == 0;
        if (first)
            _positioned = packet.pos >= 0;
        if (_decodingTimes && packet.pts == AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE) {
            settle(true);
            return;
        }
        // Where the reader tells packets' places in the file, a picture it split out of a packet of the file after
        // that packet's first carries none, and the time on it was worked out from the picture before (a
        // B-picture is given its decoding time), not stated by the file.
        if (packet.pts == AV_NOPTS_VALUE || (_positioned && packet.pos < 0)) {
            _guessed = true;
            if (packet.dts != AV_NOPTS_VALUE && packet.dts >= _target)
                settle(false); // the pictures at the target come before any anchor
            return;
        }
        if (!first) // the first may be the half picture, whose time is not its own
            settle(!_guessed || packet.pts < _target);
    }
    // The stream ended before an anchor came: the times worked out from the landing serve only where none was
    // (a landing further back reaches an anchor, or the file's start).
    void end() {
        if (!_known)
            settle(!_guessed);
    }
    bool known() const { return _known; }
    bool trusted() const { return _trusted; }

private:
    void settle(bool trusted) {
        _known = true;
        _trusted = trusted;
    }

    int64_t _target;
    bool _decodingTimes;
    int _read = 0;
    bool _guessed = false;    // a picture without a time of its own was read before the anchor
    bool _positioned = false; // the reader tells where the first packet lies in the file
    bool _known = false;
    bool _trusted = false;
};

// The first picture decoded from where the demuxer stands: 1 when it is a key frame at or before `target`
// (stream ticks) and the pictures from the target on are timed right (Anchor), 0 when not (or none came), or a
// negative AVERROR.
int startsInTime(Demuxer& demuxer, int videoStream, int64_t target) {
    Decoder decoder;
    if (int rc = decoder.open(demuxer.stream(videoStream), 1); rc < 0)
        return rc;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    const AVInputFormat* format = demuxer.context()->iformat;
    Anchor anchor(target, format && format->name && std::string_view(format->name) == "avi");
    bool draining = false;
    bool keyInTime = false; // the first picture decoded was checked and serves
    for (int read = 0; read < kPacketLimit;) {
        if (!draining) {
            int rc = demuxer.read(packet.get());
            if (rc == AVERROR_EXIT)
                return rc;
            if (rc < 0) {
                draining = true;
                anchor.end();
                if (!anchor.trusted())
                    return 0;
                if (!keyInTime)
                    decoder.push(nullptr);
            } else if (packet->stream_index != videoStream) {
                av_packet_unref(packet.get());
                continue;
            } else {
                ++read;
                if (!anchor.known())
                    anchor.take(*packet);
                if (anchor.known() && !anchor.trusted()) {
                    av_packet_unref(packet.get());
                    return 0;
                }
                if (!keyInTime)
                    decoder.push(packet.get());
                av_packet_unref(packet.get());
            }
        }
        if (keyInTime) {
            if (anchor.known())
                return 1;
            continue;
        }
        int rc = decoder.pull(frame.get());
        if (rc >= 0) {
            if (!frame->key_frame || frame->pts == AV_NOPTS_VALUE || frame->pts > target)
                return 0;
            keyInTime = true;
            if (anchor.known())
                return 1;
            continue;
        }
        if (rc != AVERROR(EAGAIN) || draining)
            return 0;
    }
    return 0;
}

// Reads on from where the demuxer stands to the first packet `wanted` takes, left in `packet`: 1 when one came within
// kPacketLimit packets, 0 when the file or the limit ended first, or AVERROR_EXIT when stopped.
template <typename Wanted> int readUntil(Demuxer& demuxer, AVPacket* packet, Wanted wanted) {
    for (int read = 0; read < kPacketLimit; ++read) {
        int rc = demuxer.read(packet);
        if (rc == AVERROR_EXIT)
            return rc;
        if (rc < 0)
            return 0;
        if (wanted(*packet))
            return 1;
        av_packet_unref(packet);
    }
    return 0;
}

// The first key frame of a copied video stream read from where the demuxer stands, where the copy starts: 1 when it
// lies at or before `target` (stream ticks), so the copy keeps every picture from the target on; 0 when not (an AVI
// without its index lands on any picture, and the next key frame may lie past the target), or a negative AVERROR.
int copyStartsInTime(Demuxer& demuxer, int videoStream, int64_t target, int64_t& keyTicks) {
    PacketPtr packet = makePacket();
    const int rc = readUntil(demuxer, packet.get(), [videoStream](const AVPacket& p) {
        return p.stream_index == videoStream && (p.flags & AV_PKT_FLAG_KEY);
    });
    if (rc <= 0)
        return rc;
    keyTicks = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    return keyTicks != AV_NOPTS_VALUE && keyTicks <= target ? 1 : 0;
}

// The time (stream ticks) of the last key frame of a copied video stream at or before `target`, read from where the
// demuxer stands up to the first picture decoded after the target; AV_NOPTS_VALUE when none is read.
int64_t lastKeyFrame(Demuxer& demuxer, int videoStream, int64_t target) {
    PacketPtr packet = makePacket();
    int64_t last = AV_NOPTS_VALUE;
    while (demuxer.read(packet.get()) >= 0) {
        if (packet->stream_index == videoStream) {
            const int64_t decoded = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            const int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (decoded != AV_NOPTS_VALUE && decoded > target)
                break;
            if ((packet->flags & AV_PKT_FLAG_KEY) && shown != AV_NOPTS_VALUE && shown <= target)
                last = shown;
        }
        av_packet_unref(packet.get());
    }
    return last;
}

// Whether the sound decoded from where the demuxer stands is there from `timeUs` on: 1 when the sound stream's first
// packet read ends a packet's length before it or earlier (a decoder gives the sound of a packet only with the packet
// after it, as Vorbis's does, and a copy that starts on the frame whose middle is at the target keeps the frame before
// that one to prime it), or is the stream's first, or when none comes (the sound ended before); 0 when it starts too
// late (an Ogg seek lands on the page of the video's key frame, past the sound just before it), or a negative AVERROR.
int soundInTime(Demuxer& demuxer, int soundStream, int64_t timeUs) {
    const AVStream* stream = demuxer.stream(soundStream);
    const AVRational timeBase = stream->time_base;
    const int64_t firstUs =
        stream->start_time != AV_NOPTS_VALUE ? demuxer.toMicroseconds(soundStream, stream->start_time) : 0;
    PacketPtr packet = makePacket();
    const int rc = readUntil(demuxer, packet.get(), [soundStream](const AVPacket& p) {
        return p.stream_index == soundStream && (p.pts != AV_NOPTS_VALUE || p.dts != AV_NOPTS_VALUE);
    });
    if (rc <= 0)
        return rc < 0 ? rc : 1;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const int64_t duration = packet->duration;
    const int64_t startUs = demuxer.toMicroseconds(soundStream, ts);
    const int64_t endUs = startUs + (duration > 0 ? av_rescale_q(duration, timeBase, AV_TIME_BASE_Q) : 0);
    return endUs + (endUs - startUs) <= timeUs || startUs <= firstUs ? 1 : 0;
}
} // namespace

int DecodableSeek::seek(Demuxer& demuxer, int videoStream, int64_t timeUs, int64_t* landedUs, int soundStream,
                        bool videoCopied, int64_t* copyStartTicks) {
    int64_t landed = -1;
    if (!landedUs)
        landedUs = &landed;
    *landedUs = -1;
    if (timeUs <= 0)
        return demuxer.rewind();
    if (videoStream < 0 && soundStream < 0) {
        if (demuxer.seek(timeUs) < 0)
            return demuxer.rewind();
        *landedUs = timeUs;
        return 0;
    }
    const int64_t target = videoStream >= 0 ? demuxer.toTicks(videoStream, timeUs) : 0;
    const bool findsCopyStart = videoCopied && videoStream >= 0 && copyStartTicks;
    int64_t back = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int64_t seekUs = timeUs - back;
        if (seekUs <= 0 || demuxer.seek(seekUs) < 0)
            break;
        int64_t firstKey = AV_NOPTS_VALUE;
        int rc = videoStream < 0 ? 1
                 : videoCopied   ? copyStartsInTime(demuxer, videoStream, target, firstKey)
                                 : startsInTime(demuxer, videoStream, target);
        // A landing well before the target (a file whose index cannot be used is searched from its start) can be
        // followed by later key frames at or before it: the copy starts on the last of them.
        if (rc == 1 && findsCopyStart) {
            const int64_t later = lastKeyFrame(demuxer, videoStream, target);
            *copyStartTicks = later != AV_NOPTS_VALUE ? later : firstKey;
        }
        if (rc == 1 && soundStream >= 0 && (rc = demuxer.seek(seekUs)) >= 0)
            rc = soundInTime(demuxer, soundStream, timeUs);
        if (rc < 0)
            return rc;
        if (rc == 1) {
            *landedUs = seekUs;
            return demuxer.seek(seekUs);
        }
        back = back == 0 ? 1'000'000 : back * 2;
    }
    if (findsCopyStart) {
        if (int rc = demuxer.rewind(); rc < 0)
            return rc;
        *copyStartTicks = lastKeyFrame(demuxer, videoStream, target);
    }
    return demuxer.rewind();
}

} // namespace mediacore
