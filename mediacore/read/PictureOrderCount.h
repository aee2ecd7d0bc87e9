#pragma once

#include "base/FfmpegOwners.h"

#include <memory>

struct AVCodecParserContext;

namespace mediacore {

// Reads the picture order count of each H.264 picture, as FFmpeg's parser works it out from the slice headers: the
// order a decoder shows the pictures in, whatever times the container gives them. The count starts again at each
// IDR picture. Every picture of the stream must be read, in decoding order, for the counts to follow one another.
class PictureOrderCount {
public:
    PictureOrderCount();
    ~PictureOrderCount();
    PictureOrderCount(const PictureOrderCount&) = delete;
    PictureOrderCount& operator=(const PictureOrderCount&) = delete;

    // Readies the parser for a stream of `par` (H.264 only); false when it cannot be.
    bool open(const AVCodecParameters& par);
    // The count of the packet's picture and whether it is a key picture (IDR or recovery point); false when the
    // packet holds no picture (or nothing is open).
    bool read(const AVPacket& packet, int& order, bool& key);

private:
    struct ParserDeleter {
        void operator()(AVCodecParserContext* parser) const;
    };
    CodecContextPtr _codec; // what the parser reads the parameter sets into
    std::unique_ptr<AVCodecParserContext, ParserDeleter> _parser;
};

} // namespace mediacore
