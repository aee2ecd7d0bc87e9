#pragma once

#include "base/FfmpegOwners.h"

#include <cstdint>
#include <vector>

namespace mediacore {

// Times the packets of streams whose timestamps stand still: every FLV tag stamped 0, an MP4 sample table whose
// steps are all 0. Believed, every picture would be shown at one instant (a conversion kept one of them) and a cut
// would find nothing in its range. As the ffmpeg program times such a stream by its rate, each picture here follows
// the one before by a frame of the stream's rate, and each packet of sound follows the one before by its samples,
// from the stream's first timestamp on.
//
// Which streams stand still is told by their first packets in file order (watch(), then decide()), by the
// container's own fields where they state no time at all for a stream (untimed(), then decide()) or, where the
// container has an index of every sample, by that index (decideFromIndex()).
class StalledClock {
public:
    // Forgets what was watched and decided, for a file of `streams` streams.
    void reset(unsigned streams);
    void watch(const AVPacket& packet);
    // Tells that the file states no time for any packet of `stream` (an Ogg stream whose every page states granule
    // 0), however its packets' timestamps read: decide() marks it whatever it watched.
    void untimed(int stream);
    // Marks the streams watched whose timestamps stood still, and those told untimed; whether any did.
    bool decide(const AVFormatContext& context);
    // Marks the streams whose index holds many samples nearly all at the time of the one before, the PCM ones whose
    // index does not step one tick a sample (see uncountedSamples()) and those whose index steps past the length
    // their header states (see overlongSteps()).
    bool decideFromIndex(const AVFormatContext& context);
    // Gives each stalled picture stream the rate its pictures are timed by: the one the reader measured came from
    // the stalled timestamps (a fragmented file's of one a fragment), and an encoder told it would stretch each
    // picture over that.
    void settleRates(AVFormatContext& context) const;
    bool any() const { return _any; }
    bool stalled(int stream) const;

    // Back to the file's start: the next packet of each stalled stream is its first.
    void restart();
    // Gives a packet of a stalled stream its time; `samplesPerPacket`: the sound's fixed frame size, 0 when its
    // packets vary (their durations count then).
    void stamp(const AVStream& stream, AVPacket& packet, int samplesPerPacket);

    // A stream of fewer packets than this is not judged: a still picture, a short sound.
    static constexpr int kFewestPackets = 10;
    // An index that steps its samples over this many times the length the track states, and over 10 s more, has
    // damaged steps.
    static constexpr int64_t kOverlongStepsFactor = 10;
    static constexpr int64_t kOverlongStepsUs = 10'000'000;
    // Packets of each stream looked at before deciding.
    static constexpr int kWatchedPackets = 100;

private:
    static AVRational pictureRate(const AVStream& stream);
    // Whether a PCM track's index times its samples on its sample clock at other than one tick a sample: uncompressed
    // sound lasts its samples, and steps that say otherwise are damage (steps of 66 ticks a sample spread 1.25 s
    // of a QuickTime film's sound over 83 s, which a copy stated as its length). Such a track is timed by its
    // samples, as one whose steps stand still.
    static bool uncountedSamples(const AVStream& stream);
    // Whether a track's index steps its samples on far past the length its header states: a time-to-sample table
    // whose step says 2^31 ticks puts each picture 46 hours after the one before, where the track states 8 s for
    // all of them. Its steps tell nothing, and such a track is timed by its rate, as one whose steps stand still.
    static bool overlongSteps(const AVStream& stream);
    // The samples a packet of sound holds where neither its codec's fixed frame nor its duration tells; 0 unknown.
    static int packetSamples(const AVStream& stream, const AVPacket& packet, int64_t samplesBefore);

    struct Track {
        int packets = 0;
        int stuck = 0; // packets not timed after the latest before them
        int64_t latest = INT64_MIN;
        int64_t opening = AV_NOPTS_VALUE; // the first packet's presentation time
        int64_t later = INT64_MIN;        // the latest presentation time of those after it
        bool loneOpening = false;         // the first packet's presentation time is no picture's place
        bool untimed = false;             // see untimed()
        bool stalled = false;
        int64_t first = AV_NOPTS_VALUE; // the stream's first timestamp, where its clock starts
        int64_t count = 0;              // packets (or samples, or ticks) stamped since the start
    };
    std::vector<Track> _tracks;
    bool _any = false;
};

} // namespace mediacore
