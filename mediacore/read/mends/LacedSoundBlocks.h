#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace mediacore {

// Finds the sound tracks of a Matroska file whose blocks say their frames are laced where the lace sizes do not fit
// the block (damage that set the lacing bits of a block holding one frame: its first bytes are read as the count
// and sizes of frames). The demuxer gives up on the cluster at such a block, and every picture after it in that
// cluster is lost with it, though only the sound is damaged: a copy or a conversion of such a file kept 188 of its
// 192 pictures where the ffmpeg program, reading the pictures alone, keeps them all. Read without that track, as the
// demuxer passes over a discarded track's blocks unread, the file keeps every picture; what the track's laces hold
// are pieces of frames no decoder takes, so the sound is left out.
//
// Only the elements' headers and each sound block's lace sizes are read. Where a track's first blocks are not laced
// (what most writers make) its blocks are looked at no further one by one: the rest of the file is sampled, the
// first few sound blocks of each cluster, the cluster's other blocks passed over by its size; a laced one among them
// sends the walk back to every block of its track, as where the first blocks are laced. So damage from some point
// on is found (lacing bits set on the blocks from 2 s on: the demuxer read nothing after the first of them, and a
// copy and a conversion kept 50 pictures, 0-48 and 50, of 192), and the track is left out whole, its sound before
// the damage too. One damaged block inside a cluster after the first blocks goes unfound here: reading finds it as
// the demuxer passes over the rest of its cluster (see UnfitLacedBlocks).
class LacedSoundBlocks {
public:
    // The indexes of the sound streams of `context` (the Matroska file `path`, opened, streams not yet probed) whose
    // laced blocks do not all fit; none where the file is not Matroska or cannot be read. `stop` ends the reading.
    static std::vector<int> unreadable(const std::string& path, const AVFormatContext& context,
                                       const std::atomic<bool>* stop);

    // Whether the lace count and sizes at the start of `head` (the block's bytes after its flags, `size` of them in
    // all) fit the block, as the demuxer reads them: Xiph (1), fixed-size (2) or EBML lacing (3). Sizes that run
    // past the bytes read are taken to fit.
    static bool lacesFit(int lacing, std::string_view head, uint64_t size);

    // A block's first bytes read: its track, time and flags, then the lace count and sizes (a few bytes a frame).
    static constexpr size_t kBlockHead = 256;
    // A track whose first blocks are this many unlaced ones is taken for one that is not laced.
    static constexpr int kUnlacedBlocks = 8;
    // Sound blocks of each track looked at in each cluster after a track's first blocks.
    static constexpr size_t kSampledBlocks = 2;
};

} // namespace mediacore
