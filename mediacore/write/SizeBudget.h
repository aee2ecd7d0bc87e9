#pragma once

#include <cstdint>
#include <string>

struct AVFormatContext;

namespace mediacore {

// Keeps an output under a size limit while it is written, so the job can end cleanly before the limit: a
// complete file (trailer and index included) that is not larger than the limit.
//
// The projection counts the header, the packets' bytes and, per container, the bytes each packet adds around
// its payload (chunk headers, index entries, the mp4 sample tables written at the end) plus a fixed reserve for
// the trailer. The figures are upper bounds measured on FFmpeg's muxers.
class SizeBudget {
public:
    SizeBudget() = default;
    // formatName: the kind of file the muxer writes (CodecCatalog::kind: "mp4", "matroska", "ogg", ...). limitBytes 0
    // disables the budget. soundOnly: the file holds one sound stream and nothing else, whose tables are smaller.
    SizeBudget(int64_t limitBytes, const std::string& formatName, bool soundOnly = false);

    bool enabled() const { return _limit > 0; }
    int64_t limit() const { return _limit; }

    void setHeaderBytes(int64_t bytes) { _header = bytes; }
    // Sizes the trailer by the streams written, once the header is (MP4 and QuickTime: the movie box, each track's
    // boxes, its sample description with the decoder's set-up, the tags, and the tracks the writer adds for a
    // timecode or chapters); the other containers keep their fixed reserve.
    void setTrailerFor(const AVFormatContext* context);
    // Whether `packets` packets of packetBytes together can still be written with the trailer fitting afterwards.
    bool fits(int64_t packetBytes, int64_t packets = 1) const;
    void add(int64_t packetBytes);
    // The file's size if it were finished now.
    int64_t projected() const;
    // Whether to stop feeding the encoders, when about pendingBytes in pendingPackets packets are still to be
    // written (in the encoders, or held back).
    bool exhausted(int64_t pendingBytes, int64_t pendingPackets = 0) const;

private:
    int64_t projectedWith(int64_t packets, int64_t payload) const;

    int64_t _limit = 0;
    int64_t _header = 0;
    int64_t _payload = 0;
    int64_t _packets = 0;
    int64_t _perPacket = 64;
    double _payloadFactor = 1.0;
    int64_t _trailerReserve = 16384;
    bool _quickTimeTracks = false; // MP4 or QuickTime with pictures: setTrailerFor() sizes its trailer
};

} // namespace mediacore
