#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace mediacore {

// The tag a copied stream is written with. A tag can say more than the codec: ProRes 4444 (ap4h) and ProRes 422 HQ
// (apch) are one codec to FFmpeg, and a reader takes the tag's word for the pictures' depth and alpha. A copy keeps
// its source's tag where the output's container knows that tag for the same codec, or knows no tag for the codec at
// all (Matroska keeps ProRes's tag beside the pictures); elsewhere the writer picks its own (0).
class CopiedCodecTag {
public:
    static unsigned of(const AVCodecParameters* source, const AVOutputFormat* container);
};

} // namespace mediacore
