#pragma once

#include "RangeCopy.h"
#include "base/FfmpegOwners.h"

#include <cstdint>
#include <deque>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace mediacore {

class Demuxer;
class Muxer;
class SizeBudget;

// What an output written in the source's own kind of file carries beside its pictures and its main sound: the
// source's further sound tracks, its subtitle tracks and (Matroska) its attachments, copied as they are, and its
// chapters, clipped to the range written and moved with it. A film with a second language, subtitles and chapters
// keeps them through a cut, a split or a copy join, as it keeps its codecs.
//
// An instance copies the tracks of one range: open() adds their output streams (and the chapters), copy() writes the
// packets of the range as the reading meets them.
class FurtherTracks {
public:
    // Adds an output stream for each of `streams` and, with `chapters`, the chapters of [fromUs, toUs) of the
    // source's timeline (toUs INT64_MAX: to the end), whose fromUs falls on the output's atUs. Before the header.
    int open(const Demuxer& source, const std::vector<int>& streams, bool chapters, int64_t fromUs, int64_t toUs,
             int64_t atUs, Muxer& muxer);
    // The same streams of another file (a join's next clip, whose streams are the first's) for the same output
    // streams: its range [fromUs, toUs) from the output's atUs on.
    void moveTo(const Demuxer& source, int64_t fromUs, int64_t toUs, int64_t atUs);

    // Subtitle events that start before where the reading of the range starts (a seek lands on a key picture) and
    // show into it: read from the source again, from a while before the range, and written clipped to its start.
    // After the header, before the range's own packets.
    int writeLeadIn(const Demuxer& source, Muxer& muxer);

    // Whether packets of the source stream are copied.
    bool takes(int sourceStream) const;
    // Writes the packet when it is in the range (taking its data); a packet of another stream is left alone.
    int copy(AVPacket* packet, Muxer& muxer);
    // Whether every further sound track has passed the range's end (a subtitle track may never say).
    bool soundDone() const;

    // Under a size limit the packets copy() takes are held back instead of written, until the output's pictures
    // have been written up to them (release): a file the limit ends early carries these tracks up to its pictures'
    // end and no further, and the budget counts them beside the pictures.
    void holdBack() { _holding = true; }
    struct Room {
        int64_t bytes = 0;
        int64_t packets = 0;
    };
    // What release(untilUs, ...) would write now.
    Room heldUntil(int64_t untilUs) const;
    // Writes the packets held that the output holds up to untilUs (µs on the output's timeline): sound that ends by
    // then, subtitle events that start before it. With `last` the output ends there: events are cut to it and the
    // rest is dropped. Each packet is charged to the budget; one it has no room for ends the writing.
    int release(int64_t untilUs, bool last, Muxer& muxer, SizeBudget& budget);
    // Where the further sound read so far reaches on the output's timeline (µs): the least of the tracks still
    // open; INT64_MAX when every track has passed the range's end or read its stream's end.
    int64_t soundReadUs(const Demuxer& source) const;

    // Where the tracks come from a file of their own (a join's clip, whose pictures are copied from a piece cut
    // from it): reads `source` on and writes the packets of the range up to untilUs of the output (INT64_MAX: to
    // the range's end). The reader stands at the range's start when the range is set (moveTo).
    int pump(Demuxer& source, Muxer& muxer, int64_t untilUs);
    bool empty() const { return _tracks.empty(); }

    // The source's streams to copy besides `video` and `mainAudio` (-1: none) into `container`, in the source's
    // order: those the container can hold. `otherSound` false (a window chose the one sound track it wants)
    // leaves the further sound tracks out.
    static std::vector<int> streams(const Demuxer& source, const AVOutputFormat* container, int video, int mainAudio,
                                    bool otherSound);

    // Gives an output stream the source stream's language and title.
    static void copyTags(const AVStream* source, AVStream* output);

    // Adds the source's chapters that overlap [fromUs, toUs) of its timeline (µs from its start; toUs INT64_MAX:
    // to the end) to `output`, clipped to that range and moved so that fromUs falls on atUs of the output.
    // Before the output's header is written. 0 or AVERROR(ENOMEM).
    static int copyChapters(const Demuxer& source, int64_t fromUs, int64_t toUs, int64_t atUs, AVFormatContext* output);

private:
    struct Track {
        int source = -1;
        int output = -1;
        bool sound = false;
        AVRational timeBase{1, 1};
        RangeCopy copied;
        bool done = false;
        int64_t atTicks = 0;                   // where the range's start falls on the output (source stream ticks)
        int64_t lastDtsUs = INT64_MIN;         // of the packets written, on the output's timeline
        int64_t readEndTicks = AV_NOPTS_VALUE; // holdBack(): the end of the packets taken, on the source's clock
    };
    // A packet taken and moved onto the output's timeline, held back (holdBack()).
    struct Held {
        PacketPtr packet;
        size_t track = 0;
        int64_t startUs = 0; // on the output's timeline
        int64_t endUs = 0;
    };
    void setRange(const Demuxer& source, Track& track, int64_t fromUs, int64_t toUs, int64_t atUs) const;
    bool releases(const Held& held, int64_t untilUs, bool last) const;
    int write(Track& track, AVPacket* packet, Muxer& muxer);

    std::vector<Track> _tracks;
    bool _holding = false;
    std::deque<Held> _held;
    const AVOutputFormat* _container = nullptr;
    int64_t _fromUs = 0; // the range's start on the source's timeline
    // pump(): the packet read past untilUs, written by the next call; the reader's end.
    PacketPtr _ahead;
    bool _sourceEnded = false;
};

} // namespace mediacore
