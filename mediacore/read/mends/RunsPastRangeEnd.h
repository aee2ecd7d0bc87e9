#pragma once

#include "ClusterTrack.h"
#include "base/FfmpegOwners.h"
#include "read/PacketLookAhead.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mediacore {

// Passes over a run of Matroska blocks that damage placed among earlier ones, where a range being read ends before
// them. Stretches of a file's bytes swapped can leave a later cluster's head where an earlier one's was: read in
// file order, the streams jump seconds ahead, and after those blocks come back to a little after where they stood
// (what the damage cut through is lost, so the return does not meet them as a moved cluster's does). Believed, a
// range ending between the two is over at the first stray block, and the readable pictures and sound of the range
// that follow it are lost behind a job that succeeds.
//
// A packet of a picture or sound stream that lies at or after the range's end and a second or more ahead of where
// its stream stands, while the next packet of every other stream does so too, is looked past: when the next packet
// of its stream before the range's end comes back to where the stream stood, or a little after it (less than the
// run of its packets past the end lasts, so the run cannot be the blocks of that span with a damaged cluster time,
// which StrayBlockTimes times back), the packets read up to that one that lie past the end and as far ahead of their
// own streams are the stray run's, and are passed over; the rest is given as it is. Without a range's end nothing is
// passed over: the whole file is read as it is stored.
class RunsPastRangeEnd {
public:
    using Reader = std::function<int(AVPacket*)>;

    // Forgets what was read, for `context` as it now stands; `enabled` for a Matroska file only. The range's end
    // is kept.
    void reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled);
    // Where the range read ends, in µs on the stored packets' clock (INT64_MAX: the file's end, nothing passed over).
    void setEndUs(int64_t us) { _endUs = us; }
    // The next packet: looked-ahead ones first, then from `readStored`; its result where that fails.
    int read(AVPacket* packet, const Reader& readStored);

    // Packets of all streams read ahead at most for a stream's return.
    static constexpr size_t kMostAhead = 512;
    // A step ahead shorter than this is no jump: pictures are reordered and sound packets last less.
    static constexpr int64_t kLeastJumpUs = 1'000'000;

private:
    // Whether a packet of `stream` at `us` lies past the range's end and jumps ahead of where its stream stands.
    bool strays(int stream, int64_t us) const;
    // Whether the next packet of every other stream read so far strays too: damage moves whole clusters, while a
    // block of one stream whose own time strays is timed between its neighbours (StrayBlockTimes).
    bool othersStrayToo(int stream, const Reader& readStored);
    // Whether the next packet of `stream` read ahead before the range's end comes back from the run that starts at
    // `strayUs`; then `back` is how many packets ahead come before it.
    bool comesBack(int stream, int64_t strayUs, const Reader& readStored, size_t& back);
    void remember(const AVPacket& packet);

    bool _enabled = false;
    const AVFormatContext* _context = nullptr;
    std::vector<bool> _watched;
    std::vector<ClusterTrack> _tracks;
    int64_t _endUs = INT64_MAX;
    size_t _strayRun = 0; // packets ahead still inside a stray run found
    PacketLookAhead _ahead;
};

} // namespace mediacore
