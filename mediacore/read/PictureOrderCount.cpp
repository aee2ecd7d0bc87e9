/*
 * Wraps FFmpeg's H.264 parser together with a codec context that holds the stream's parameters.
 * Each packet parsed can then report its output picture number and whether it is a key frame.
 * open() must succeed before read() gives anything; after a failed open, read() returns false.
 */
#include "PictureOrderCount.h"

#include <climits>

namespace mediacore {

void PictureOrderCount::ParserDeleter::operator()(AVCodecParserContext* parser) const {
    av_parser_close(parser);
}

PictureOrderCount::PictureOrderCount() = default;
PictureOrderCount::~PictureOrderCount() = default;

bool PictureOrderCount::open(const AVCodecParameters& par) {
    // Both are reset first, so a failed open leaves nothing open.
    _parser.reset();
    _codec.reset();
    if (par.codec_id != AV_CODEC_ID_H264)
        return false;
    CodecContextPtr codec(avcodec_alloc_context3(nullptr));
    std::unique_ptr<AVCodecParserContext, ParserDeleter> parser(av_parser_init(AV_CODEC_ID_H264));
    // The copied parameters include the extradata, where the parser finds the parameter sets.
    if (!codec || !parser || avcodec_parameters_to_context(codec.get(), &par) < 0)
        return false;
    // Each packet is taken as a whole frame, so the parser does not buffer across packets and its
    // output belongs to this packet.
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    _codec = std::move(codec);
    _parser = std::move(parser);
    return true;
}

bool PictureOrderCount::read(const AVPacket& packet, int& order, bool& key) {
    if (!_parser)
        return false;
    uint8_t* data = nullptr;
    int size = 0;
    AVCodecParserContext* parser = _parser.get();
    parser->output_picture_number = INT_MIN; // left so by a packet without a picture
    av_parser_parse2(parser, _codec.get(), &data, &size, packet.data, packet.size, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                     packet.pos);
    if (parser->output_picture_number == INT_MIN)
        return false;
    order = parser->output_picture_number;
    // Only a key_frame of exactly 1 counts as key; 0 and -1 both count as not key.
    key = parser->key_frame == 1;
    return true;
}

} // namespace mediacore
