#pragma once

#include "ClusterTrack.h"
#include "base/FfmpegOwners.h"
#include "read/PacketLookAhead.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mediacore {

// Puts back in order Matroska clusters that damage moved within the file (two clusters' bytes swapped): each keeps
// its own time, so the ffmpeg program decodes every picture, but read in file order the streams jump ahead and
// come back. Believed, a copy's muxer passes over what comes back, a cut seeks into the wrong cluster, and the
// mends of clusters set back take the return for one.
//
// A packet of a picture or sound stream that lies ahead of where its stream stands, with the next packet of its
// stream going on from it and the next packet of every other stream jumping ahead too (a cluster, not a stray
// block), is held back while a packet of its stream read ahead goes on from where the stream stands: the run of
// packets around that one timed before the held packet is given first.
class MovedClusters {
public:
    using Reader = std::function<int(AVPacket*)>;

    // Forgets what was read, for `context` as it now stands; `enabled` for a Matroska file only.
    void reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled);
    // The next packet in time order: looked-ahead ones first, then from `readStored`; its result where that fails.
    int read(AVPacket* packet, const Reader& readStored);

    // From now on every packet of a watched stream timed before `us` is passed over, as a seek to a key frame at
    // `us` would have it (INT64_MIN: none).
    void passOverBefore(int64_t us) { _passOverUs = us; }

    // Packets of all streams read ahead at most.
    static constexpr size_t kMostAhead = 512;

private:
    // The packet `i` ahead's time in µs; INT64_MIN when it has none or is of no watched stream.
    int64_t timeUs(size_t i) const;
    // How far a packet of `stream` at `us` may lie from `fromUs` and still go on from it.
    int64_t slackUs(int stream) const;
    // Whether the packet to give next jumps ahead as a moved cluster does; then `back` is where a packet of its
    // stream read ahead comes back to where the stream stands.
    bool movedAhead(const Reader& readStored, size_t& back);
    void remember(const AVPacket& packet);

    bool _enabled = false;
    const AVFormatContext* _context = nullptr;
    std::vector<bool> _watched;
    std::vector<ClusterTrack> _tracks;
    int64_t _passOverUs = INT64_MIN;
    PacketLookAhead _ahead;
};

} // namespace mediacore
