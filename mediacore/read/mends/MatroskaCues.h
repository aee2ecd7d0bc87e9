#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace mediacore {

// Mends the seek index a Matroska file's Cues give, where damage changed them: a cue's time zeroed, its cluster's
// position changed, or clusters moved so that a position holds another cluster than its time says. Believed, a seek
// lands on the wrong cluster (every cue at 0 sends each seek to one cluster), and a copy starts there; the ffmpeg
// program reads every cluster all the same.
//
// After the first seek (which is when the reader takes the Cues in), each entry of the index is checked against
// the cluster at its position: a cluster must start there, timed at or before the entry. Where one is not, the file
// is read through once, which gives the index every key frame at the cluster it lies in and its true time (an entry
// of the same time is replaced), and the entries found are kept for the file opened again.
class MatroskaCues {
public:
    // A new opening of `path`: its index is to be checked after its first seek again.
    void reopened(const std::string& path);
    // After a seek of a Matroska file: 1 when the index was damaged and is mended (seek again), 0 when it serves
    // or was checked already, or a negative AVERROR (AVERROR_EXIT when stopped).
    int mend(AVFormatContext& context);

    // Whether the clusters the file was read through for lie out of the order of their times (clusters moved
    // within the file): a seek lands on a cluster's place, and what lies before it in the file is lost.
    bool outOfOrder() const { return _outOfOrder; }
    // The time (stream ticks) of the last key frame of `stream` at or before `ticks` the file was read through for;
    // AV_NOPTS_VALUE when none.
    int64_t keyAtOrBefore(int stream, int64_t ticks) const;

    // An entry may lie before its cluster's time by as much as a codec's delay is taken off its blocks' times.
    static constexpr int64_t kEarlyUs = 100'000;
    // No block lies further after its cluster's time than its 16-bit relative time reaches (ticks of 1 ms as
    // nearly every file keeps them; a longer tick gives only a looser check).
    static constexpr int64_t kLatestUs = 32'768'000;

private:
    struct Entry {
        int stream;
        int64_t pos;
        int64_t timestamp;
    };
    // Whether every entry of the index names a cluster that starts at its position, timed no later than it.
    bool believable(const AVFormatContext& context) const;
    // Whether `entry` of `stream`'s index does, as `file` holds it.
    static bool believable(std::ifstream& file, const AVStream& stream, const AVIndexEntry& entry);
    // Fills _found by reading the file through with a reader of its own, opened as `context`.
    int readThrough(const AVFormatContext& context);

    std::string _path;
    bool _checked = false;
    bool _outOfOrder = false;
    std::vector<Entry> _found; // the entries reading the file through gave, for the file opened again
};

} // namespace mediacore
