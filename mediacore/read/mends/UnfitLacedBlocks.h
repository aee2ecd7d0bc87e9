#pragma once

#include "ClusterPlaces.h"
#include "MxfIndexMend.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace mediacore {

// Finds, as a Matroska file is read, the blocks the demuxer gave up their cluster at: a block whose lacing bits say
// its frame is laced where the lace sizes do not fit it (damage that set the lacing bits of a block holding one
// frame). The demuxer reads on from the next cluster, and every picture after such a block in its cluster is lost
// while the reading succeeds. The check at opening (LacedSoundBlocks) looks at a track's first blocks and the first
// few of each cluster only; a single such block further on in a cluster is found here.
//
// Nothing is read at opening, nor while the packets follow each other as the blocks do (each stream's track number
// is read at its first packet): only where a packet lies in a later cluster than the one before it, with more bytes
// between them than the elements between two blocks take, are the headers of the elements between them read, and
// the lace sizes of the blocks of the streams read. A clean file whose streams are all read never has them read;
// one whose sound is left out by a reader of its pictures has the few elements after each cluster's last picture
// read. Each block whose sizes do not fit is given a patch that clears its lacing bits: read through a view of the
// file's bytes so mended, it is the one frame it holds (the damaged file's frame as written), and the cluster is read
// whole (see Demuxer::readPassedOver). A cluster of unknown size (a live recording's) is not looked into.
class UnfitLacedBlocks {
public:
    // A reading of `context` (the file `path`) from a new place: no packet read before the next. `enabled` for a
    // Matroska file only.
    void reset(const AVFormatContext& context, bool enabled, const std::string& path);
    struct Found {
        std::vector<MxfIndexMend::Patch> patches; // each clears an unfit block's lacing bits
        int64_t readUpTo = -1;                    // the packet read before (its block's body): read already
        int64_t readUpToUs = AV_NOPTS_VALUE;      // its time, on the file's own clock
    };
    // After `packet` is read: the patches that unlace the blocks of the streams read, between the packet read before
    // it and it, whose lace sizes do not fit; none where the reading passed over no block (the usual case), or
    // only blocks that fit.
    Found passedOver(const AVPacket& packet);
    // At the end of the file (no packet after the last one read): the same for the rest of the file's clusters, as
    // the reader passes over the rest of the last cluster at such a block.
    Found passedOverToEnd();

    // More bytes than the elements between two blocks take (the rest of a block's header, a block group's further
    // elements, a cluster's header): where the packets lie further apart, something was passed over.
    static constexpr int64_t kBetweenBlocks = 256;

private:
    // Up to `count` bytes of the file from `pos`.
    std::string bytesAt(int64_t pos, size_t count);
    // The track number of the block whose body starts at `pos`; 0 when it cannot be read.
    uint64_t trackAt(int64_t pos);
    // Where the block whose body starts at `body` ends (within `limit`); -1 when that cannot be told for sure.
    int64_t blockEnd(int64_t body, int64_t limit);
    // Adds to `patches` the unfit blocks of the tracks read in cluster `cluster` whose bodies lie after `after` and
    // before `before`.
    void lookAt(int cluster, int64_t after, int64_t before, std::vector<MxfIndexMend::Patch>& patches);

    bool _enabled = false;
    const AVFormatContext* _context = nullptr;
    std::string _path;
    std::ifstream _file;
    ClusterPlaces _places;            // walked when first needed
    std::set<uint64_t> _readTracks;   // the track numbers of the streams whose packets are read
    std::vector<bool> _known;         // per stream: its track number is among _readTracks
    int64_t _lastPos = -1;            // the furthest packet read (the body of its block); -1: none
    int64_t _lastUs = AV_NOPTS_VALUE; // its time in µs, on the file's own clock
    int64_t _lastEnd = -1;            // the furthest byte of a packet read
};

} // namespace mediacore
