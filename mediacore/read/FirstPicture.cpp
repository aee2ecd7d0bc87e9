/*
 * Decodes one stream from wherever the demuxer stands until a picture comes out, passing over
 * other streams' packets. Each packet of the stream is pushed and followed by one pull. Once
 * reading ends, the decoder is drained a single time. decodes() lends decode() a frame of its own.
 */
#include "FirstPicture.h"

#include "Decoder.h"
#include "Demuxer.h"

namespace mediacore {

int FirstPicture::decodes(Demuxer& input, int stream) {
    FramePtr frame = makeFrame();
    return frame ? decode(input, stream, frame.get()) : AVERROR(ENOMEM);
}

int FirstPicture::decode(Demuxer& input, int stream, AVFrame* frame) {
    Decoder decoder;
    if (int rc = decoder.open(input.stream(stream), 1); rc < 0)
        return rc;
    PacketPtr packet = makePacket();
    if (!packet)
        return AVERROR(ENOMEM);
    int rc = 0;
    while ((rc = input.read(packet.get())) >= 0) {
        const bool ours = packet->stream_index == stream;
        rc = ours ? decoder.push(packet.get()) : 0;
        av_packet_unref(packet.get());
        if (rc < 0)
            return rc;
        if (!ours)
            continue;
        // EAGAIN means the decoder wants more packets, so reading goes on. EOF means the decoder
        // has finished, which counts as no picture.
        if ((rc = decoder.pull(frame)) >= 0)
            return 1;
        if (rc != AVERROR(EAGAIN))
            return rc == AVERROR_EOF ? 0 : rc;
    }
    // A read error other than an end is returned. At an end, a null push drains the decoder, so a
    // picture it was holding back still comes out.
    if (!Demuxer::endsReading(rc))
        return rc;
    if ((rc = decoder.push(nullptr)) < 0)
        return rc;
    rc = decoder.pull(frame);
    // EAGAIN after draining is counted as no picture, the same as EOF.
    return rc >= 0 ? 1 : rc == AVERROR_EOF || rc == AVERROR(EAGAIN) ? 0 : rc;
}

} // namespace mediacore
