#pragma once

#include "RepeatedPackets.h"
#include "SwallowingFlvTag.h"
#include "base/FfmpegOwners.h"
#include "read/DecodeTimeRebuilder.h"
#include "read/PacketLookAhead.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace mediacore {

// Mends the times of Matroska blocks that damage moved: a block's time is a 16-bit count of milliseconds
// from its cluster's, and one set to an extreme (+-32.767 s) lands half a minute from its neighbours, or before 0,
// where the reader gives it no time at all. Believed, a picture without a time is dropped by every job, a picture
// or sound half a minute off is cut away or held over the span, and a copy's muxer refuses the step back.
//
// A packet of a picture or sound stream that has had a time, whose own time is missing or further than any jump
// from its stream's last, is looked past: when a later packet of its stream comes back near the last time, the
// packets between are the damaged ones and share the span between the two evenly (a sound block's start is exact
// then, a picture's between its neighbours); a reordered picture, shown elsewhere than between the pictures decoded
// before and after it, takes the place its absence leaves among their times. A stream that goes on from the new time is
// a run of blocks moved together (a damaged cluster time moves every block of its cluster by as much, so every stream
// jumps at once; one that goes on where it was shows a pause the file holds): each stream's packets of the run are
// moved back by how far the run's first sound packet lies from where the sound before it ends (sound packets state
// their lengths; pictures are reordered), until a packet comes back to the timeline before the run. The reader works a
// reordered picture's decoding time out of the presentation times before it, and after a run it gives up (decoding
// times equal to presentation times, which a muxer refuses): from a run or a stray picture on they are worked out here,
// from the times as mended.
class StrayBlockTimes {
public:
    using Reader = std::function<int(AVPacket*)>;

    // Forgets what was read and looked ahead, for `context` as it now stands; `enabled` for a Matroska file, and for
    // an ASF file with `strayOnly`: its packets, of a fixed size, each carry pieces of both streams, and one moved
    // elsewhere in the file (packets swapped) strays from its neighbours by less than a jump; a run of packets
    // moved together is not looked for there, as its pauses are the file's own, and a stream's first packets that
    // came from seconds later (see MovedFirstPackets) are placed before those that follow them; a data packet
    // written twice is read once (see RepeatedPackets). An FLV file is read stray-only whatever `enabled` says, its
    // tags further than kFarFlvTagUs from their stream's last looked at as moved (two tags swapped).
    void reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled, int64_t farUs,
               bool strayOnly = false);
    // The next packet: looked-ahead ones first, then from `readStored`; its result where that fails. Packets the
    // file does not hold as such are left out in every format (see SwallowingFlvTag).
    int read(AVPacket* packet, const Reader& readStored);

    // How far an FLV tag's time lies from its stream's last before it is looked at as moved.
    static constexpr int64_t kFarFlvTagUs = 1'000'000;
    // Packets of one stream looked past before a stray one is taken for a jump of the stream's clock.
    static constexpr int kMostStrays = 16;
    // Packets of all streams read ahead at most.
    static constexpr size_t kMostAhead = 512;
    // A Matroska packet further than this from its stream's last (or than its pictures reorder), whose stream
    // comes back at once to where it stood, strayed.
    static constexpr int64_t kNearUs = 100'000;
    static constexpr int64_t kNearPictureUs = 500'000;
    // How far a sound block may start from where the one before it ends and still lie in its place.
    static constexpr int64_t kSoundSlackUs = 2'000;

private:
    bool stray(const AVPacket& packet) const;
    bool far(int index, int64_t time) const;
    // Whether `time` lies further than `reach` (per stream) from the stream's last.
    bool beyond(int index, int64_t time, const std::vector<int64_t>& reach) const;
    // Places the stream's first packets, `packet` the first, where they came from later in the file.
    void placeMovedFirst(AVPacket* packet, const Reader& readStored);
    // Whether the stray packet and those after it (each further than `reach` from the stream's last) were timed
    // between their neighbours; false for a run, or a step the stream goes on from.
    // `farOnes` when the strays lie further than a jump: those of a reordered stream are placed in the gaps their
    // absence leaves (reorderedGaps). Nearer ones are placed so only where one strays alone (a block set anew within
    // seconds of its neighbours, its stream back at its next picture); several in a row are as likely the
    // stream's own reordered pictures about the edge of a cluster whose time was mended (every cluster's set to 0),
    // which gaps would misplace.
    bool lookAhead(AVPacket* packet, const Reader& readStored, const std::vector<int64_t>& reach, bool farOnes);
    // For `count` strays of a reordered video stream, the next packet of which within `reach` is `nextAt` ahead:
    // where each was shown, in the gaps its absence leaves among the times of the pictures decoded about it (wider
    // than the stream's usual step), in the order of time; empty when too few pictures tell.
    std::vector<int64_t> reorderedGaps(int index, size_t count, size_t nextAt, const Reader& readStored,
                                       const std::vector<int64_t>& reach);
    // A picture of a stream that does not reorder, nearer than `_nearTicks` to its stream's last, that lies at or
    // before the last or at or after the next while the next goes on from the last: timed between the two.
    void placeBetween(AVPacket* packet, const Reader& readStored);
    // A sound block nearer than `_nearTicks` to its stream's last that does not start where the last one ends, while
    // the next one starts where this one would end there: timed where the last one ends. Left, it would stand for
    // where the sound is (the next block looked at as strayed from it) and, with a picture moved later about it, for a
    // cluster set back.
    void placeSound(AVPacket* packet, const Reader& readStored);
    // The time of the stream's next packet read ahead (AV_NOPTS_VALUE: none, or none read).
    int64_t nextTime(int index, const Reader& readStored);
    // Presentation times of a reordered video stream kept for reorderedGaps().
    size_t shownKept(int index) const;
    // Whether every other stream read ahead jumps as the stray packet's does: only then is it a run of damaged
    // blocks rather than a pause or gap the file holds.
    bool othersJumpToo(const AVPacket& packet) const;
    // The run's shift from the packets read ahead, `packet` the first of the run.
    void startRun(const AVPacket& packet);
    void followRun(AVPacket* packet) const;
    void rebuildDecodeTime(AVPacket* packet);
    static int64_t timeOf(const AVPacket& packet);

    bool _enabled = false;
    bool _strayOnly = false;
    bool _asfPackets = false; // an ASF file's: a moved first packet and packets written twice are looked for
    std::vector<bool> _watched;
    std::vector<int64_t> _lastTicks;    // per stream: the last time given (AV_NOPTS_VALUE: none yet)
    std::vector<int64_t> _farTicks;     // per stream: a step further than any jump
    std::vector<int64_t> _nearTicks;    // per stream (Matroska): a step a stream makes only to pause, not to come back
    std::vector<int64_t> _lastEndTicks; // per stream: where the last packet given ends (AV_NOPTS_VALUE: unknown)
    std::vector<bool> _firstLooked;     // per stream: whether its first packets were looked at (stray-only)
    const AVFormatContext* _context = nullptr;
    // Taken off a time of the last run that lies far from its stream's last while the time less this does not:
    // the run's packets, and the decoding times the reader worked out from a run's times after it ended.
    int64_t _runShiftUs = 0;
    std::vector<std::optional<DecodeTimeRebuilder>> _decodeTimes; // per reordered video stream, fed from the start
    std::vector<std::deque<int64_t>> _shown; // per reordered video stream: the last times given, in decoding order
    // Per stream: whether a packet strayed. The reader works a reordered picture's decoding time out of the
    // presentation times before it, and from a stray one on gives the presentation times instead.
    std::vector<bool> _strayMet;
    PacketLookAhead _ahead;
    RepeatedPackets _repeats;
    SwallowingFlvTag _swallowing;
};

} // namespace mediacore
