#pragma once

struct AVFrame;

namespace mediacore {

class Demuxer;

// Whether a video stream holds a picture that decodes, found by decoding from where the demuxer stands until one
// comes out. A file whose sample table points past its end, at other bytes or at empty samples reads as a stream
// of pictures that are never there.
class FirstPicture {
public:
    // 1 when a picture of `stream` decodes, 0 when the file's readable part holds none, a negative AVERROR when the
    // file could not be read (a stop: AVERROR_EXIT). The demuxer is left where the search ended.
    static int decodes(Demuxer& input, int stream);

    // As decodes(), the picture that decoded handed back in `frame`.
    static int decode(Demuxer& input, int stream, AVFrame* frame);
};

} // namespace mediacore
