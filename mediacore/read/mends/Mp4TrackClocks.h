#pragma once

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVStream;

namespace mediacore {

// MP4 tracks whose clocks damage changed: a time scale of 0 or 1 tick a second (the demuxer reads 0 as 1) over
// samples counted in ticks of another scale, and edit lists that show none of a track's samples. The demuxer fits a
// track's edit list to its time scale as it opens it, so such a file is opened again without its edit lists.
class Mp4TrackClocks {
public:
    // For a track whose time scale is 0 or 1 while its samples' ticks show another over the movie's duration, that
    // one; else 0.
    static int64_t tickedScale(const AVFormatContext& context, AVStream* stream);
    static bool anyTicked(const AVFormatContext& context);
    // Whether an MP4 track's edit list shows none of its samples (every one the demuxer kept lies before the
    // start): an edit whose media time lies past the track's end, which damage gives and no writer does.
    static bool editListHidesATrack(const AVFormatContext& context);
    // Gives such tracks the time scale their ticks show (the file `path` named in the log).
    static void mend(AVFormatContext& context, const std::string& path);
};

} // namespace mediacore
