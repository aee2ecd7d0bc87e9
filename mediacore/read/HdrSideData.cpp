/*
 * Fills HdrSideData from the stream's own side data. Only when neither the mastering display nor
 * the light level is there does it reopen the file by path and decode the first picture, taking
 * both from that frame's side data. fromStream() and fromFrame() copy the raw bytes into a struct
 * and refuse any blob shorter than that struct.
 */
#include "HdrSideData.h"

#include "Decoder.h"
#include "Demuxer.h"
#include "FirstPicture.h"
#include "base/EngineLog.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace mediacore {

namespace {
template <typename Data> std::optional<Data> fromStream(const AVStream* stream, AVPacketSideDataType type) {
    size_t size = 0;
    const uint8_t* bytes = av_stream_get_side_data(stream, type, &size);
    // A blob shorter than the struct gives nullopt rather than a partial copy.
    if (!bytes || size < sizeof(Data))
        return std::nullopt;
    Data data;
    std::memcpy(&data, bytes, sizeof data);
    return data;
}

template <typename Data> std::optional<Data> fromFrame(const AVFrame* frame, AVFrameSideDataType type) {
    const AVFrameSideData* side = av_frame_get_side_data(frame, type);
    if (!side || side->size < sizeof(Data))
        return std::nullopt;
    Data data;
    std::memcpy(&data, side->data, sizeof data);
    return data;
}

// The side data of the first picture of `stream` that decodes; none where none does.
int readFirstPicture(const std::string& path, int stream, HdrSideData& data) {
    // This is a demuxer of its own, so the caller's input keeps its position.
    Demuxer input;
    if (int rc = input.open(path); rc < 0)
        return rc;
    FramePtr frame = makeFrame();
    if (!frame)
        return EngineLog::failure("read HDR side data", AVERROR(ENOMEM));
    // A decode that finds no picture, or that fails, leaves both fields empty and still gives 0.
    // Only a failed open or a failed frame allocation is returned.
    if (FirstPicture::decode(input, stream, frame.get()) > 0) {
        data.mastering = fromFrame<AVMasteringDisplayMetadata>(frame.get(), AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
        data.lightLevel = fromFrame<AVContentLightMetadata>(frame.get(), AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
    }
    return 0;
}
} // namespace

int HdrSideData::read(const Demuxer& input, int stream, HdrSideData& data) {
    const AVStream* s = input.stream(stream);
    data.mastering = fromStream<AVMasteringDisplayMetadata>(s, AV_PKT_DATA_MASTERING_DISPLAY_METADATA);
    data.lightLevel = fromStream<AVContentLightMetadata>(s, AV_PKT_DATA_CONTENT_LIGHT_LEVEL);
    // Either field being present is enough to skip decoding.
    if (!data.empty())
        return 0;
    return readFirstPicture(input.path(), stream, data);
}

} // namespace mediacore
