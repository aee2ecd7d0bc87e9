#pragma once

#include "base/FfmpegOwners.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mediacore {

// Ogg states a page's time as the granule position at its end, and the reader times the first page it reads of a
// sound stream back from there by its packets' lengths, but not the stream's last page (its end flag set), whose
// granule can cut the last packet short: read first after a seek, that page's packets were timed on from where the
// seek landed. A seek into the last second of a 6 s .ogv landed on a key picture at 5.6 s, and the last page of its
// Vorbis sound, which starts at 5.03 s, was read from 5.6 s on: the sound under the last pictures was 0.57 s late
// and ran on to 6.56 s. The page starts where the stream's page before it ends, which its own granule states; it is
// timed from there, and its last packet ends with the stream.
//
// Reads the pages' headers once (OggPages), for the sound streams of the file's first link. The same walk tells
// whether further links follow: recordings written one after the other into one file (a streaming recorder's, or
// files joined end to end), each beginning with pages that open its logical streams. FFmpeg's Ogg reader reads on
// into a later link, but each link's times start again from 0 and the file's length is the last link's alone.
class OggLastPages {
public:
    // Finds, for each sound stream of `context` (opened from `path`) whose granules count samples (Vorbis, Opus,
    // FLAC, Speex), its last page and where the page before it ends. Nothing where the file is not Ogg. Whether a
    // further link follows the first (a chained file).
    bool find(const std::string& path, const AVFormatContext& context);
    // After a seek: the next packet read of each stream is the first since.
    void restart();
    // A packet read (times in its stream's ticks): where it is of a stream's last page and that page is the first of
    // the stream read since the seek, its times moved to where the page starts, its length cut at the stream's end.
    void stamp(AVPacket& packet);

private:
    struct Stream {
        int64_t lastPage = -1;          // the byte the last page starts at; -1: not mended
        int64_t startTicks = 0;         // where that page's first packet starts (stream ticks)
        int64_t endTicks = 0;           // where the stream ends (stream ticks)
        bool seen = false;              // a packet of the stream was read since the seek
        int64_t shift = AV_NOPTS_VALUE; // added to the last page's packets; AV_NOPTS_VALUE: none
    };
    std::vector<Stream> _streams;
};

} // namespace mediacore
