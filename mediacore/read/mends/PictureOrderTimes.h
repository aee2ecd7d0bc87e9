#pragma once

#include "base/FfmpegOwners.h"
#include "read/DecodeTimeRebuilder.h"
#include "read/PacketLookAhead.h"
#include "read/PictureOrderCount.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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
// and the pictures given before it keep their times; from the first picture so timed on, the stream's decoding times
// are worked out from the presentation times. A file whose times follow the counts is left as it is.
//
// It takes the packets as the other Matroska mends leave them (blocks further astray timed between their
// neighbours, clusters set back moved on): a cluster's blocks that all step back with its time lie out of the counts'
// order too until they are moved on together, and would be misplaced one by one. Only pictures within the reach of a
// reordered one (as StrayBlockTimes has it) are compared, and none is moved further than that.
class PictureOrderTimes {
public:
    using Reader = std::function<int(AVPacket*)>;

    // Forgets what was read, for `context` as it now stands; the watched streams that reorder H.264 pictures are
    // followed (none: every packet is passed on as read).
    void reset(const AVFormatContext& context, const std::vector<bool>& watched);
    // The next packet, from `readStored` through what was read ahead; its result where that fails.
    int read(AVPacket* packet, const Reader& readStored);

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
        int64_t reach = 0;           // stream ticks: the furthest a picture lies from where it is shown among others
        std::optional<DecodeTimeRebuilder> decodeTimes;
        bool placed = false; // a picture was timed anew: the decoding times are worked out from then on
    };

    // Notes the picture order count of a packet as it is read: every packet, in the order given.
    void count(const AVPacket& packet);
    // Times `packet`, the next of its stream given, where its count shows it; whether its time changed.
    bool place(AVPacket* packet, const Reader& readStored);

    // The count noted for `packet` of `stream`, null where none was.
    static const Counted* countedFor(const Stream& stream, const AVPacket& packet);
    // The time `packet`'s picture is shown at among `given` and the pictures read ahead within the stream's reach,
    // in the order of their counts (AV_NOPTS_VALUE: where it stands).
    int64_t placed(const Stream& stream, const AVPacket& packet, const Counted& own, const Reader& readStored);

    std::vector<std::unique_ptr<Stream>> _streams; // per stream: null where it is not followed
    bool _following = false;                       // whether any stream is
    PacketLookAhead _ahead;
};

} // namespace mediacore
