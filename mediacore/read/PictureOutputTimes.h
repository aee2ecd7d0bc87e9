#pragma once

#include "PictureOrderCount.h"
#include "base/FfmpegOwners.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace mediacore {

// Gives H.264 pictures that an AVI file stores with decoding times alone (the index counts whole frames; B-pictures
// are reordered) the presentation times a decoder gives them, so that every reader of packets (a copy's range, a
// join's span, a seek) sees a picture where a player shows it, not where it is decoded.
//
// A decoder that reorders by `delay` pictures holds that many back: each picture it decodes beyond them lets out the
// one it holds with the lowest picture order count (before the next key picture), stamped with the decoding time of
// the packet that let it out, and those held at the end follow the last one out, a frame apart. So picture k of a
// 25 fps file that reorders by two starts at 0.04 (k + 2), where its packet may be decoded from 0.04 (k - 2) on.
// That is done here on the packets, from each one's picture order count as FFmpeg's parser reads it: a packet waits
// until its picture is let out, and everything read after it waits behind it, so the file's order stays.
//
// MPEG-1/2 pictures whose packets carry no presentation time (a program or transport stream need not time every
// picture; a raw stream muxed by copy times only its B-pictures) are timed the same way: a B-picture is shown as it
// is decoded, and a key or forward-predicted picture when the next one of those is decoded (a decoder holds one).
//
// H.264 in a program stream carries times only on the pictures that start a pack of the file (FFmpeg's writer times
// the first picture starting in each 2048-byte pack, so at a low rate most pictures go untimed): an untimed picture
// is decoded a picture after the one before it, and shown when the decoder lets it out, as above; a picture the
// file times keeps its times.
class PictureOutputTimes {
public:
    using Reader = std::function<int(AVPacket*)>;

    PictureOutputTimes();
    ~PictureOutputTimes();
    PictureOutputTimes(const PictureOutputTimes&) = delete;
    PictureOutputTimes& operator=(const PictureOutputTimes&) = delete;

    // Forgets what was read ahead, for `context` as it now stands (after opening or a seek).
    void reset(const AVFormatContext& context);
    // The next packet, timed; `readStored`'s result where that fails, once the packets read before it are given.
    int read(AVPacket* packet, const Reader& readStored);

    // Whether the file may hold MPEG-1/2 pictures without a time of their own (a program or transport stream of them).
    static bool mayLeavePicturesUntimed(const AVFormatContext& context);
    // Reads the file's first packets as it stores them: 1 where a key MPEG-1/2 picture comes without a presentation
    // time, 0 where none does, or what a failed read gave (AVERROR_EXIT: stopped). The caller goes back to the start.
    static int leavesPicturesUntimed(AVFormatContext& context);

    // Packets read ahead at most: past that the first waiting picture is taken as shown when it is decoded.
    static constexpr size_t kMostAhead = 512;
    // What leavesPicturesUntimed() looks at: up to so many key pictures, within so many pictures.
    static constexpr int kUntimedWatchedKeys = 3;
    static constexpr int kUntimedWatchedPictures = 300;

private:
    struct Entry {
        PacketPtr packet;
        bool waiting = false; // a picture whose start is not known yet
    };
    struct Held {
        Entry* entry;
        int order; // the picture order count
        bool key;
    };
    struct Stream {
        bool mpeg = false;         // MPEG-1/2: only key and forward-predicted pictures without a time are held
        bool fillsUntimed = false; // H.264 in a program stream: the file's times are kept, the missing ones filled
        int delay = 0;
        int64_t frameTicks = 0;  // one picture at the stream's rate, where packets state no duration
        PictureOrderCount order; // H.264
        std::vector<Held> held;  // in decoding order
        int64_t lastPts = AV_NOPTS_VALUE;
        int64_t lastDuration = 0;
        int64_t lastDts = AV_NOPTS_VALUE; // fillsUntimed: the last picture's decoding time, stated or filled
        int64_t lastDtsStep = 0;          // and how long it is decoded before the next
    };

    void take(PacketPtr packet);
    void takeMpeg(Stream& stream, PacketPtr packet);
    void takeFillingUntimed(Stream& stream, PacketPtr packet);
    // Notes where a timed picture shows, for the time of a held picture the stream ends with.
    static void shown(Stream& stream, const AVPacket& packet);
    // The MPEG-1/2 picture coding type of the packet's first picture (1 I, 2 P, 3 B, 4 D); 0 when it holds none.
    static int mpegPictureType(const AVPacket& packet);
    // Lets out the picture a decoder gives next, at `pts` (AV_NOPTS_VALUE: a frame after the one before).
    void letOut(Stream& stream, int64_t pts);
    void flush();

    std::vector<std::unique_ptr<Stream>> _streams; // per stream: null where nothing is timed here
    std::deque<Entry> _ahead;
    int _pendingRc = 0; // what reading ended with, given once the packets read before it are
};

} // namespace mediacore
