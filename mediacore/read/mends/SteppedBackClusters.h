#pragma once

#include "ClusterPlaces.h"
#include "ClusterTrack.h"
#include "base/FfmpegOwners.h"
#include "read/DecodeTimeRebuilder.h"
#include "read/PacketLookAhead.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mediacore {

// Mends Matroska clusters whose time damage set back: a cluster's time is where each of its blocks' times counts
// from, so a cluster time of 0 (or one the same as the cluster's before) starts its blocks again where the file
// started, every stream at once. Believed, a copy's muxer passes over every packet timed before the one it wrote
// last, and keeps the first cluster alone; the ffmpeg program decodes every picture and all the sound.
//
// A packet of a picture or sound stream that lies before where its stream stands (a sound block before the end of
// the one before it; a picture further back than its stream reorders), while the next packet of every other stream
// does so too, starts a cluster set back: it and everything after it are moved on by as much as the first sound
// block of it lies before where the sound before it ends (without sound, by its own stream's step), so the file
// plays on. A later cluster of the file's own time, which then lies ahead of where the streams stand in every
// stream at once, takes back as much of that move as it jumped. A picture no other stream's next packet agrees with
// (a file without sound, or sound of which the reader makes nothing after its first packets) starts or ends such a
// move only further from where its stream stands than any stream reorders: B-frames in runs of three show a picture
// three pictures back where the decoder's delay says two.
//
// Clusters hardly longer than the pictures a stream reorders (an HEVC film's clusters of 0.2 s, all set back to 0)
// hide the step back from their first pictures, and a cluster may start with pictures before its first sound: where
// the file's bytes show a cluster stating the time of the one before it or one well before (see ClusterPlaces), the
// move is taken at its first block from how far its first sound block lies before where the sound stands (without
// sound, its earliest picture before where the pictures end), whatever the other streams show. Pictures reordered
// then get decoding times worked out from their moved presentation times, as the reader gives up on them after a
// step back.
class SteppedBackClusters {
public:
    using Reader = std::function<int(AVPacket*)>;

    // Forgets what was read and moved, for `context` (the file `path`) as it now stands; `enabled` for a Matroska
    // file only.
    void reset(const AVFormatContext& context, const std::vector<bool>& watched, bool enabled, const std::string& path);
    // The next packet, its times moved on: looked-ahead ones first, then from `readStored`; its result where that
    // fails.
    int read(AVPacket* packet, const Reader& readStored);
    // Whether the file's bytes show clusters set back (see ClusterPlaces): the seek index holds the times they state,
    // so seeks read from the file's start.
    bool clustersSetBack() { return _enabled && places().anySetBack(); }

    // Packets of all streams read ahead at most for the other streams' next packets.
    static constexpr size_t kMostAhead = 512;
    // A sound block lying this much before the end of the one before it (Matroska keeps whole milliseconds) is
    // still where it belongs.
    static constexpr int64_t kSoundSlackUs = 2'000;
    // Pictures a stream shows at most after pictures decoded later.
    static constexpr int kMostReorderedPictures = 16;

private:
    // How far `packet`'s time, as stored and moved as far as the packets before it, lies before where its stream
    // stands: > 0 back, < 0 ahead, 0 within what the stream allows (or no time, or no packet before it).
    int64_t offsetUs(const AVPacket& packet) const;
    // The move that makes `packet` go on where its stream stands when every other stream's next packet agrees in
    // sign with its own offset; 0 when they do not.
    int64_t agreedMoveUs(const AVPacket& packet, const Reader& readStored);
    // At the first block of cluster `cluster` that the file shows set back: the move that puts it where the streams
    // stand, `packet` that block; 0 when it lies there already or nothing tells.
    int64_t clusterMoveUs(const AVPacket& packet, int cluster, const Reader& readStored);
    void move(AVPacket* packet, int64_t us) const;
    void rebuildDecodeTime(AVPacket* packet);
    // The file's clusters, walked when first asked for: a file opened for its header alone reads nothing more.
    const ClusterPlaces& places();
    void remember(const AVPacket& packet);
    int64_t toUs(const AVPacket& packet, int64_t ticks) const;

    bool _enabled = false;
    const AVFormatContext* _context = nullptr;
    std::vector<bool> _watched;
    std::vector<ClusterTrack> _tracks;
    int64_t _movedUs = 0; // added to every watched packet's times
    bool _everMoved = false;
    PacketLookAhead _ahead;
    std::string _path;
    ClusterPlaces _places;
    int _cluster = -1; // the cluster of the last block given (-1: none known)
    std::vector<std::optional<DecodeTimeRebuilder>> _decodeTimes; // per reordered video stream, fed from the start
};

} // namespace mediacore
