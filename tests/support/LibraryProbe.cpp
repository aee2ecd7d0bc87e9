/*
 * Reads stream, colour, packet and frame facts from media files in this process through FFmpeg,
 * giving the values a command-line probe would print. `OpenedFile` does the shared opening for
 * every reader: the same options, one decoder per stream where possible, and the set of streams a
 * specifier selects, with the others discarded. `streams`, `colours`, `packetTimes`,
 * `decodingTimes` and `frameTimes` each build an `OpenedFile`, then read packets or decode frames
 * from it. Times go through `printed`, so they carry only the six decimals that printed text
 * carries. `checkAgainstPrograms` reads an environment switch once per process.
 */
#include "support/LibraryProbe.h"
#include "support/LibraryOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A time as the program prints it ("%f", six decimals) and a reader parses it back.
double printed(int64_t ts, AVRational timeBase) {
    char text[64];
    // 90000 ticks at 1/90000 print as "1.000000" and read back as 1.0; one third of a second reads
    // back as 0.333333, not the full double.
    std::snprintf(text, sizeof text, "%f", double(ts) * av_q2d(timeBase));
    return std::strtod(text, nullptr);
}

// A file opened as the program opens it: every transport stream program scanned, the streams' information found,
// a decoder opened for each stream that has one (the program gives up when one cannot be opened), and the streams
// `selection` does not pick discarded.
class OpenedFile {
public:
    // Any failure returns early and leaves `_ok` false. `noFillIn` adds `fflags nofillin`, which
    // stops the demuxer from computing timestamps the file does not carry.
    OpenedFile(const std::string& path, const std::string& selection, bool noFillIn = false) {
        AVFormatContext* format = nullptr;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
        if (noFillIn)
            av_dict_set(&options, "fflags", "nofillin", 0);
        const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
            return;
        _format.reset(format);
        if (avformat_find_stream_info(format, nullptr) < 0)
            return;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* stream = format->streams[i];
            // An empty slot is pushed first, so `_decoders` stays aligned with the stream indices
            // even for streams that get no decoder.
            _decoders.emplace_back();
            // `AV_CODEC_ID_PROBE` marks a stream whose codec was not identified; it gets no
            // decoder.
            if (stream->codecpar->codec_id == AV_CODEC_ID_PROBE)
                continue;
            const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
            if (!codec)
                continue;
            LibraryOwners::Decoder decoder(avcodec_alloc_context3(codec));
            // A decoder that cannot be set up or opened fails the whole open, whereas a codec with
            // no decoder is only skipped.
            if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
                return;
            decoder->pkt_timebase = stream->time_base;
            if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
                return;
            _decoders.back() = std::move(decoder);
        }
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            bool picked = true;
            // An empty selection picks every stream. A negative match means the specifier is
            // invalid, and the open fails.
            if (!selection.empty()) {
                const int match = avformat_match_stream_specifier(format, format->streams[i], selection.c_str());
                if (match < 0)
                    return;
                picked = match > 0;
            }
            _selected.push_back(picked);
            if (!picked)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        _ok = true;
    }

    bool ok() const { return _ok; }
    AVFormatContext* format() const { return _format.get(); }
    // The index must be that of a stream present when the file was opened.
    AVCodecContext* decoder(int stream) const { return _decoders[size_t(stream)].get(); }
    // Streams a demuxer adds while reading are not picked.
    bool selected(int stream) const { return size_t(stream) < _selected.size() && _selected[size_t(stream)]; }

private:
    LibraryOwners::Format _format;
    std::vector<LibraryOwners::Decoder> _decoders;
    std::vector<bool> _selected;
    bool _ok = false;
};

double seconds(int64_t ts, AVRational timeBase) {
    // A missing timestamp becomes NaN; the callers either drop it or keep it as it is.
    return ts == AV_NOPTS_VALUE ? NAN : printed(ts, timeBase);
}

} // namespace

// On an open failure the result is returned with `ok` false and its defaults.
FfprobeResult LibraryProbe::streams(const std::string& path) {
    FfprobeResult result;
    OpenedFile file(path, std::string());
    if (!file.ok())
        return result;
    AVFormatContext* format = file.format();
    result.formatName = format->iformat->name;
    if (format->duration != AV_NOPTS_VALUE)
        result.duration = printed(format->duration, AV_TIME_BASE_Q);
    if (format->start_time != AV_NOPTS_VALUE)
        result.startTime = printed(format->start_time, AV_TIME_BASE_Q);
    // With no I/O context, or a size that cannot be known, the size is reported as 0.
    const int64_t size = format->pb ? avio_size(format->pb) : -1;
    result.size = size >= 0 ? size : 0;
    result.bitRate = format->bit_rate > 0 ? format->bit_rate : 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        FfprobeStream s;
        s.index = stream->index;
        const char* type = av_get_media_type_string(parameters->codec_type);
        s.codecType = type ? type : "";
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters->codec_id);
        s.codecName = descriptor ? descriptor->name : "";
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO || parameters->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            s.width = parameters->width;
            s.height = parameters->height;
        }
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            const AVRational sar = av_guess_sample_aspect_ratio(format, stream, nullptr);
            if (sar.num)
                s.sampleAspectRatio = std::to_string(sar.num) + ":" + std::to_string(sar.den);
        }
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            s.sampleRate = parameters->sample_rate;
            s.channels = parameters->ch_layout.nb_channels;
        }
        // A zero denominator reports a rate of 0 rather than dividing.
        s.frameRate = stream->avg_frame_rate.den == 0
                          ? 0
                          : double(stream->avg_frame_rate.num) / double(stream->avg_frame_rate.den);
        s.bitRate = parameters->bit_rate > 0 ? parameters->bit_rate : 0;
        if (stream->duration != AV_NOPTS_VALUE)
            s.duration = printed(stream->duration, stream->time_base);
        s.frameCount = stream->nb_frames;
        s.attachedPicture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "language", nullptr, AV_DICT_MATCH_CASE))
            s.language = tag->value;
        if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "title", nullptr, AV_DICT_MATCH_CASE))
            s.title = tag->value;
        // The rotate tag's value is negated, and a display matrix found below replaces it.
        if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, AV_DICT_MATCH_CASE))
            s.rotation = -std::atoi(tag->value);
        for (int j = 0; j < stream->nb_side_data; ++j) {
            const AVPacketSideData& side = stream->side_data[j];
            // The size check requires 36 bytes, the nine 32-bit entries of a matrix.
            if (side.type == AV_PKT_DATA_DISPLAYMATRIX && side.size >= 9 * 4) {
                // The program prints the angle cut to a whole number; a matrix of no angle reads as 0 there.
                const double turn = av_display_rotation_get(reinterpret_cast<int32_t*>(side.data));
                // The cast cuts toward zero: 89.7 gives 89 and -89.7 gives -89.
                s.rotation = std::isnan(turn) ? 0 : int(static_cast<long long>(turn));
            }
        }
        result.streams.push_back(s);
    }
    result.ok = true;
    return result;
}

// Reports on the first stream that `v:0` selects, using "unknown" wherever the library has no
// name. `ok` is set only after one frame has decoded, and the frame's side data comes from that
// first frame.
LibraryProbe::Colours LibraryProbe::colours(const std::string& path) {
    Colours colours;
    OpenedFile file(path, "v:0");
    if (!file.ok())
        return colours;
    AVFormatContext* format = file.format();
    int index = -1;
    for (unsigned i = 0; i < format->nb_streams && index < 0; ++i)
        if (file.selected(int(i)))
            index = int(i);
    if (index < 0 || !file.decoder(index))
        return colours;
    const AVStream* stream = format->streams[index];
    const AVCodecParameters* parameters = stream->codecpar;
    auto text = [](const char* name) { return std::string(name ? name : "unknown"); };
    colours.pixelFormat = text(av_get_pix_fmt_name(AVPixelFormat(parameters->format)));
    colours.range = text(av_color_range_name(parameters->color_range));
    colours.transfer = text(av_color_transfer_name(parameters->color_trc));
    colours.primaries = text(av_color_primaries_name(parameters->color_primaries));
    colours.matrix = text(av_color_space_name(parameters->color_space));
    for (int j = 0; j < stream->nb_side_data; ++j)
        colours.streamSideData.push_back(text(av_packet_side_data_name(stream->side_data[j].type)));
    AVCodecContext* decoder = file.decoder(index);
    LibraryOwners::Packet packet(av_packet_alloc());
    LibraryOwners::Frame frame(av_frame_alloc());
    bool decoded = false, ended = false;
    // Reads until one frame decodes. Packets of other streams are read but never sent, and a
    // receive is tried after every read.
    while (!decoded && !ended) {
        int rc = av_read_frame(format, packet.get());
        ended = rc < 0;
        if (ended)
            avcodec_send_packet(decoder, nullptr);
        else if (packet->stream_index == index)
            avcodec_send_packet(decoder, packet.get());
        av_packet_unref(packet.get());
        decoded = avcodec_receive_frame(decoder, frame.get()) >= 0;
    }
    if (!decoded)
        return colours;
    for (int j = 0; j < frame->nb_side_data; ++j)
        colours.frameSideData.push_back(text(av_frame_side_data_name(frame->side_data[j]->type)));
    colours.ok = true;
    return colours;
}

// `entry` names which time is collected; any other name yields nothing. A `limit` above 0 caps the
// number of selected packets read, and missing times are left out.
std::vector<double> LibraryProbe::packetTimes(const std::string& path, const std::string& selection,
                                              const std::string& entry, int limit) {
    std::vector<double> times;
    OpenedFile file(path, selection);
    if (!file.ok())
        return times;
    LibraryOwners::Packet packet(av_packet_alloc());
    int count = 0;
    while (av_read_frame(file.format(), packet.get()) == 0) {
        if (file.selected(packet->stream_index)) {
            if (limit > 0 && count >= limit) {
                av_packet_unref(packet.get());
                break;
            }
            ++count;
            const AVRational timeBase = file.format()->streams[packet->stream_index]->time_base;
            double value = NAN;
            if (entry == "pts_time")
                value = seconds(packet->pts, timeBase);
            else if (entry == "dts_time")
                value = seconds(packet->dts, timeBase);
            else if (entry == "duration_time" && packet->duration != 0)
                value = printed(packet->duration, timeBase);
            if (!std::isnan(value))
                times.push_back(value);
        }
        av_packet_unref(packet.get());
    }
    return times;
}

// Covers every stream, with `nofillin` so each dts is as stored. A missing dts is kept in the list
// as NaN.
std::vector<LibraryProbe::PacketStamp> LibraryProbe::decodingTimes(const std::string& path) {
    std::vector<PacketStamp> stamps;
    OpenedFile file(path, std::string(), true);
    if (!file.ok())
        return stamps;
    LibraryOwners::Packet packet(av_packet_alloc());
    while (av_read_frame(file.format(), packet.get()) == 0) {
        const AVStream* stream = file.format()->streams[packet->stream_index];
        const char* type = av_get_media_type_string(stream->codecpar->codec_type);
        stamps.push_back({type ? type : "unknown", packet->stream_index, seconds(packet->dts, stream->time_base)});
        av_packet_unref(packet.get());
    }
    return stamps;
}

namespace {

// One step of the program's decoding loop: feeds the packet while it is new and takes a picture; says whether to
// call again (a picture came, or the packet has still to go in).
int decodeStep(AVCodecContext* decoder, AVPacket* packet, AVFrame* frame, bool* packetNew, bool* gotFrame) {
    *gotFrame = false;
    int ret = 0;
    if (*packetNew) {
        ret = avcodec_send_packet(decoder, packet);
        // EAGAIN on send means the decoder is full: `packetNew` stays true, so the packet is sent
        // again after a frame has been taken.
        if (ret == AVERROR(EAGAIN)) {
            ret = 0;
        } else if (ret >= 0 || ret == AVERROR_EOF) {
            ret = 0;
            *packetNew = false;
        }
    }
    if (ret >= 0) {
        ret = avcodec_receive_frame(decoder, frame);
        if (ret >= 0)
            *gotFrame = true;
        else if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            ret = 0;
    }
    if (ret < 0)
        return ret;
    // For example, a frame received while the packet still waits gives 1, and the packet is
    // retried on the next call.
    return *gotFrame || *packetNew;
}

} // namespace

// Records each decoded frame's `best_effort_timestamp` in seconds, for selected picture and sound
// streams only.
std::vector<double> LibraryProbe::frameTimes(const std::string& path, const std::string& selection) {
    std::vector<double> times;
    OpenedFile file(path, selection);
    if (!file.ok())
        return times;
    LibraryOwners::Packet packet(av_packet_alloc());
    LibraryOwners::Frame frame(av_frame_alloc());
    auto take = [&](int streamIndex, bool packetNew) {
        AVCodecContext* decoder = file.decoder(streamIndex);
        const AVStream* stream = file.format()->streams[streamIndex];
        if (!decoder ||
            (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO && stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO))
            return;
        bool gotFrame = false;
        // Steps until neither a frame came nor the packet still waits to go in; an error also
        // stops.
        while (decodeStep(decoder, packet.get(), frame.get(), &packetNew, &gotFrame) > 0) {
            if (gotFrame) {
                times.push_back(seconds(frame->best_effort_timestamp, stream->time_base));
                av_frame_unref(frame.get());
            }
        }
    };
    while (av_read_frame(file.format(), packet.get()) == 0) {
        if (file.selected(packet->stream_index))
            take(packet->stream_index, true);
        av_packet_unref(packet.get());
    }
    // After the last read the packet is empty (no data, size 0), and sending it acts as a flush.
    av_packet_unref(packet.get());
    // What the decoders hold back comes out at the end, stream by stream.
    for (unsigned i = 0; i < file.format()->nb_streams; ++i) {
        if (!file.selected(int(i)))
            continue;
        // Only `stream_index` changes, so `take` picks the right decoder while the packet stays
        // empty.
        packet->stream_index = int(i);
        take(int(i), true);
    }
    return times;
}

bool LibraryProbe::checkAgainstPrograms() {
    // Computed once and cached. Any non-empty value other than "0" turns the check on.
    static const bool check = [] {
        const char* value = std::getenv("CLIPWRIGHT_CHECK_LIBRARY_PROBE");
        return value && *value && std::string(value) != "0";
    }();
    return check;
}
