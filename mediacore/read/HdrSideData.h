#pragma once

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}

#include <optional>

namespace mediacore {

class Demuxer;

// The mastering display and the content light level an HDR stream was made for. A container may state them for
// the stream (Matroska's colour element, MP4's mdcv and clli boxes); HEVC and AV1 carry them in messages beside
// the pictures, which only decoding reads (a camera's or phone's HEVC, an encoder's output in a container that
// states none).
struct HdrSideData {
    std::optional<AVMasteringDisplayMetadata> mastering;
    std::optional<AVContentLightMetadata> lightLevel;

    bool empty() const { return !mastering && !lightLevel; }

    // What `stream` of `input` states, else what its first picture carries (decoded from a reading of the file of
    // its own: `input` stays where it stands). 0, also when nothing is stated; a negative AVERROR where the file
    // could not be read again (logged).
    static int read(const Demuxer& input, int stream, HdrSideData& data);
};

} // namespace mediacore
