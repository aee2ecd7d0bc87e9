#pragma once

#include "base/FfmpegOwners.h"
#include "read/PictureOrderCount.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace mediacore {

// Mends the times of Matroska blocks of H.264 with B-frames that damage moved a little (a tenth of a second to half
// a second, a few pictures): among pictures sent out of the order they are shown in, such a time looks like the
// stream's own reordering, and no packet time tells it apart. Believed, the picture is shown a few places from its
// own, and the decoding times worked out from the presentation times step back after it, where a copy takes the
// picture for one sent twice and passes over it, leaving the pictures predicted from it unreadable.
//
// The slice headers tell each picture's place: its picture order count. Among the pictures given before it (since
// the last key picture) and those read ahead, in the order of their counts, the times rise; a picture whose time
// stands in no longest rising run of them is timed between its neighbours in that run, in the order of the counts,
// and the pictures given before it keep their times. A file whose times follow the counts is left as it is.
class PictureOrderTimes {
public:
    // The `i`th packet read ahead of the one being given; null past what can be read.
    using Ahead = std::function<const AVPacket*(size_t)>;

    // Forgets what was read, for `context` as it now stands; the watched streams that reorder H.264 pictures are
    // followed.
    void reset(const AVFormatContext& context, const std::vector<bool>& watched);
    // Notes the picture order count of a packet as it is read from the file: every packet, in the file's order.
    void count(const AVPacket& packet);
    // Times `packet`, the next of its stream given, where its count shows it; whether its time changed.
    bool place(AVPacket* packet, const Ahead& ahead);

    // Pictures read ahead at most, and packets of all streams looked through for them.
    static constexpr size_t kPicturesAhead = 16;
    static constexpr size_t kPacketsAhead = 256;
    // Pictures given before kept to place the next one among.
    static constexpr size_t kPicturesKept = 16;

private:
    struct Counted {
        int64_t position; // in the file, which tells the packet
        int order;
        bool picture; // whether the packet holds one: else it has no count
        bool key;     // the count starts again (or the file marks a key picture)
    };
    struct Shown {
        int order;
        int64_t time;
    };
    struct Stream {
        PictureOrderCount counter;
        std::deque<Counted> counted; // read from the file and not given yet, in the file's order
        std::deque<Shown> given;     // since the last key picture
    };

    // The count noted for `packet` of `stream`, null where none was.
    static const Counted* countedFor(const Stream& stream, const AVPacket& packet);
    // The time `packet`'s picture is shown at among `given`, the pictures read ahead, in the order of their counts
    // (AV_NOPTS_VALUE: where it stands).
    int64_t placed(const Stream& stream, const AVPacket& packet, const Counted& own, const Ahead& ahead) const;

    std::vector<std::unique_ptr<Stream>> _streams; // per stream: null where it is not followed
};

} // namespace mediacore
