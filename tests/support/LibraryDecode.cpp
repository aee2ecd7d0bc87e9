/*
 * Decodes a media file in this process and runs its first picture and/or sound stream through
 * FFmpeg filter graphs, appending the raw output bytes to caller strings. It also checks that the
 * streams picked by default decode without error reports. `decode` opens the input and builds one
 * `InputStream` per picked stream, each with its decoder and an `OutputGraph`, then discards every
 * other stream. It reads packets, shifts their times so the file starts at 0, and hands each one
 * to `processPacket`, which decodes, times the frames and sends them to the graph. At the end each
 * decoder is drained with null packets and each graph is closed at the stream's last predicted
 * time. `decodesCleanly` installs a log callback once per process; a thread-local string pointer,
 * set only for the length of one call, collects the error-level messages reported while that call
 * opens, reads and decodes.
 */
#include "support/LibraryDecode.h"
#include "support/LibraryOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// `avfilter_graph_free` takes the address of a pointer, so the deleter passes its own copy.
// Freeing the graph also frees every filter context in it, including an `OutputGraph`'s `_source`
// and `_sink`.
struct GraphFreer {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using LibraryOwners::Frame;
using LibraryOwners::Packet;

// The file opened as the program opens its input: every transport stream program scanned, the streams'
// information found, stream side data handed to the decoders with the first packets, and times moved so the file
// starts at 0.
LibraryOwners::Format openInput(const std::string& path) {
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // `scan_all_pmts` makes the MPEG-TS demuxer wait for every program map table instead of
    // stopping after the first, so streams of later programs are found too.
    av_dict_set(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
    const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
    // `avformat_open_input` leaves the options it did not consume in the dictionary, so freeing
    // here releases both the consumed and the leftover entries.
    av_dict_free(&options);
    // On failure `avformat_open_input` frees the context and nulls `format`, so nothing is left to
    // close.
    if (opened < 0)
        return nullptr;
    // Taking ownership before the stream probe lets the early return on the next failure close the
    // context through `FormatCloser`.
    LibraryOwners::Format owned(format);
    if (avformat_find_stream_info(format, nullptr) < 0)
        return nullptr;
    // Makes the demuxer attach each stream's side data, such as a display matrix, to that stream's
    // first packet, where the decoder sees it.
    av_format_inject_global_side_data(format);
    return owned;
}

// The program's next packet: a reader that gives up on a stretch it cannot read for now (a transport stream's
// search for its next packet) is asked again, as the program asks it.
int readPacket(AVFormatContext* format, AVPacket* packet) {
    int read = 0;
    // Retries at once, with no pause, for as long as the result is EAGAIN. Any other result ends
    // the loop: 0 for a packet, AVERROR_EOF at the end, or another negative error.
    while ((read = av_read_frame(format, packet)) == AVERROR(EAGAIN)) {
    }
    return read;
}

// A decoder with the program's settings: its threads chosen by the library, the stream's clock for its packets, the
// stream's average rate as its rate, and a layout guessed for sound that states only its channel count. `threads`
// 1 keeps what a decoder reports on the reading thread.
LibraryOwners::Decoder openDecoder(const AVStream* stream, bool oneThread) {
    // No decoder built for the codec id yields null, and callers treat that as a failure to open.
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    LibraryOwners::Decoder decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return nullptr;
    // `pkt_timebase` tells the decoder the units of packet timestamps, which it needs for
    // `best_effort_timestamp`.
    decoder->pkt_timebase = stream->time_base;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        decoder->framerate = stream->avg_frame_rate;
    // An unspecified layout with N channels is replaced by the library's default for N (2 becomes
    // stereo), so the filter source can be given a named layout. A count of 0 is left unchanged.
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC &&
        decoder->ch_layout.nb_channels > 0) {
        const int channels = decoder->ch_layout.nb_channels;
        av_channel_layout_uninit(&decoder->ch_layout);
        av_channel_layout_default(&decoder->ch_layout, channels);
    }
    AVDictionary* options = nullptr;
    // `decode` passes false ("auto"); `decodesCleanly` passes true ("1").
    av_dict_set(&options, "threads", oneThread ? "1" : "auto", 0);
    const int opened = avcodec_open2(decoder.get(), codec, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    return decoder;
}

// The program's angle of a display matrix: whole degrees, 0 <= angle < 360.
double rotationOf(const int32_t* matrix) {
    // `av_display_rotation_get` gives the counter-clockwise angle; negating it makes the angle
    // clockwise. A null matrix counts as 0.
    double theta = matrix ? -std::round(av_display_rotation_get(matrix)) : 0;
    // Wraps the rounded angle into range. For -90: floor((-90 + 0.9) / 360) = -1, so theta becomes
    // 270. For 360: floor(360.9 / 360) = 1, so theta becomes 0.
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    return theta;
}

// The filters the program puts before a picture chain to show the picture as the file asks.
std::string turnFilters(const AVStream* stream) {
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    const double theta = rotationOf(matrix);
    // Each branch accepts angles within one degree of a quarter turn. The sign of `matrix[3]`
    // chooses between the plain transpose and its mirrored variant. Every string returned ends
    // with a comma so it can be put in front of the caller's chain.
    if (std::fabs(theta - 90) < 1.0)
        return matrix[3] > 0 ? "transpose=cclock_flip," : "transpose=clock,";
    // At 180 degrees the flips come from the signs of `matrix[0]` and `matrix[4]`: both negative
    // gives "hflip,vflip,", both positive gives no filter.
    if (std::fabs(theta - 180) < 1.0)
        return std::string(matrix[0] < 0 ? "hflip," : "") + (matrix[4] < 0 ? "vflip," : "");
    if (std::fabs(theta - 270) < 1.0)
        return matrix[3] < 0 ? "transpose=clock_flip," : "transpose=cclock,";
    // Any other angle more than a degree from 0 becomes a `rotate` expression in radians; 45 gives
    // "rotate=45.000000*PI/180,".
    if (std::fabs(theta) > 1.0) {
        char rotate[64];
        std::snprintf(rotate, sizeof rotate, "rotate=%f*PI/180,", theta);
        return rotate;
    }
    // With no turn, a negative `matrix[4]` still asks for a vertical flip. A null matrix yields
    // the empty string.
    return matrix && matrix[4] < 0 ? "vflip," : "";
}

// One output's filter graph, made again (as the program does) when the decoded frames change shape.
class OutputGraph {
public:
    // `bytes` is borrowed and must outlive this object. `chain` is the filter text linked between
    // the source labelled "in" and the sink labelled "out".
    OutputGraph(const AVStream* stream, std::string chain, std::string* bytes)
        : _stream(stream), _chain(std::move(chain)), _bytes(bytes) {}

    // On the first frame, or when the frame's format, size, rate or layout differs from what the
    // graph was built for, the frames the old graph already has ready are collected before a new
    // graph is built for this frame.
    bool send(AVFrame* frame) {
        if (!_graph || changed(frame)) {
            if (_graph && !drain(false))
                return false;
            if (!configure(frame))
                return false;
        }
        // PUSH runs the frame through the graph at once, so `drain` can collect output without
        // requesting more. Without `AV_BUFFERSRC_FLAG_KEEP_REF` the source takes the frame's
        // references and leaves the frame blank.
        if (av_buffersrc_add_frame_flags(_source, frame, AV_BUFFERSRC_FLAG_PUSH) < 0)
            return false;
        return drain(false);
    }

    bool finish(int64_t pts) {
        // No graph means no frame ever arrived, so there is nothing to flush.
        if (!_graph)
            return true;
        // Closing the source at `pts`, in the stream's time base, marks the end of input;
        // `drain(true)` then pulls frames until the sink reports EOF.
        if (av_buffersrc_close(_source, pts, AV_BUFFERSRC_FLAG_PUSH) < 0)
            return false;
        return drain(true);
    }

private:
    // Compares the frame with the shape recorded by the last `configure`: format plus size for
    // pictures, format plus rate and channel layout for sound.
    bool changed(const AVFrame* frame) const {
        if (frame->format != _format)
            return true;
        if (_stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return frame->width != _width || frame->height != _height;
        return frame->sample_rate != _rate || av_channel_layout_compare(&frame->ch_layout, &_layout) != 0;
    }

    bool configure(const AVFrame* frame) {
        // `reset` frees the previous graph, together with its source and sink contexts, before the
        // new one is allocated.
        _graph.reset(avfilter_graph_alloc());
        if (!_graph)
            return false;
        _format = frame->format;
        const bool video = _stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        char args[512];
        const AVFilter* sourceFilter = avfilter_get_by_name(video ? "buffer" : "abuffer");
        const AVFilter* sinkFilter = avfilter_get_by_name(video ? "buffersink" : "abuffersink");
        if (video) {
            _width = frame->width;
            _height = frame->height;
            // Sets the flags used by the scale filters the graph inserts itself when it converts
            // formats.
            _graph->scale_sws_opts = av_strdup("flags=bicubic");
            const AVRational sar = frame->sample_aspect_ratio;
            // The pixel format is passed as its enum number. The time base is the stream's,
            // because picture frames carry `best_effort_timestamp` in stream units.
            std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                          frame->width, frame->height, frame->format, _stream->time_base.num, _stream->time_base.den,
                          sar.num, sar.den);
            const AVRational rate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(_stream), nullptr);
            // `frame_rate` is appended only when both parts are non-zero, for example
            // ":frame_rate=30000/1001".
            if (rate.num && rate.den) {
                const size_t used = std::strlen(args);
                std::snprintf(args + used, sizeof args - used, ":frame_rate=%d/%d", rate.num, rate.den);
            }
        } else {
            // The sound source's time base of 1/sample_rate matches the units into which
            // `processPacket` rescales sound pts.
            _rate = frame->sample_rate;
            // Uninit before copying releases anything held by the previous layout, such as a
            // custom channel map.
            av_channel_layout_uninit(&_layout);
            av_channel_layout_copy(&_layout, &frame->ch_layout);
            char layout[128] = "";
            // A named layout is given only when the layout is valid and ordered. Otherwise only
            // the channel count is given, so frames with an unspecified layout still configure.
            if (av_channel_layout_check(&frame->ch_layout) && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_describe(&frame->ch_layout, layout, sizeof layout);
                std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s",
                              frame->sample_rate, frame->sample_rate,
                              av_get_sample_fmt_name(AVSampleFormat(frame->format)), layout);
            } else {
                std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channels=%d",
                              frame->sample_rate, frame->sample_rate,
                              av_get_sample_fmt_name(AVSampleFormat(frame->format)), frame->ch_layout.nb_channels);
            }
        }
        // The sink gets no options; the format or aformat filter at the end of the chain is what
        // fixes the output format.
        if (avfilter_graph_create_filter(&_source, sourceFilter, "in", args, nullptr, _graph.get()) < 0 ||
            avfilter_graph_create_filter(&_sink, sinkFilter, "out", nullptr, nullptr, _graph.get()) < 0)
            return false;
        // Named from the parser's side: `outputs` is the source's open pad, which the chain's
        // first input joins, and `inputs` is the sink's pad, which the chain's last output feeds.
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = _source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = _sink;
        // The parser links the chain to the labelled pads and updates both lists; whatever entries
        // remain are freed right after.
        const int parsed = avfilter_graph_parse_ptr(_graph.get(), _chain.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        // `avfilter_graph_config` checks the links and negotiates formats between the filters. A
        // parse or config failure is returned as false.
        return parsed >= 0 && avfilter_graph_config(_graph.get(), nullptr) >= 0;
    }

    // With `toTheEnd` false, NO_REQUEST takes only frames already waiting at the sink, and EAGAIN
    // means none are left. With true, the sink requests frames from upstream until EOF. Both
    // EAGAIN and EOF count as success.
    bool drain(bool toTheEnd) {
        // One frame is reused for every output and unreferenced after each append.
        Frame frame(av_frame_alloc());
        for (;;) {
            const int got =
                av_buffersink_get_frame_flags(_sink, frame.get(), toTheEnd ? 0 : AV_BUFFERSINK_FLAG_NO_REQUEST);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            append(frame.get());
            av_frame_unref(frame.get());
        }
    }

    void append(const AVFrame* frame) {
        if (_stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Alignment 1 packs the rows with no padding; a 640x480 gray frame adds 307200 bytes.
            const int size = av_image_get_buffer_size(AVPixelFormat(frame->format), frame->width, frame->height, 1);
            if (size <= 0)
                return;
            const size_t at = _bytes->size();
            _bytes->resize(at + size_t(size));
            av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(&(*_bytes)[at]), size, frame->data, frame->linesize,
                                    AVPixelFormat(frame->format), frame->width, frame->height, 1);
        } else {
            // Only `data[0]` is read, which holds every sample for the packed mono formats the
            // sound chain forces. For example, 1024 mono s16 samples give 1024 * 1 * 2 = 2048
            // bytes.
            const int size = frame->nb_samples * frame->ch_layout.nb_channels *
                             av_get_bytes_per_sample(AVSampleFormat(frame->format));
            _bytes->append(reinterpret_cast<const char*>(frame->data[0]), size_t(size));
        }
    }

    const AVStream* _stream;
    std::string _chain;
    std::string* _bytes;
    std::unique_ptr<AVFilterGraph, GraphFreer> _graph;
    AVFilterContext* _source = nullptr;
    AVFilterContext* _sink = nullptr;
    // `_format` of -1 marks that no frame has configured the graph yet.
    int _format = -1, _width = 0, _height = 0, _rate = 0;
    AVChannelLayout _layout{};
};

// One decoded stream as the program's input stream: its decoder, the times it predicts, and the output it feeds.
struct InputStream {
    AVStream* stream = nullptr;
    LibraryOwners::Decoder decoder;
    std::unique_ptr<OutputGraph> output;
    // False until the first call, which seeds the starting dts and pts.
    bool sawFirst = false;
    // The dts and pts predictions are in `AV_TIME_BASE` units. The `next` values hold the time
    // expected for the following frame.
    int64_t dts = AV_NOPTS_VALUE, nextDts = AV_NOPTS_VALUE; // microseconds
    int64_t pts = AV_NOPTS_VALUE, nextPts = AV_NOPTS_VALUE;
    // Kept in the stream's time base and compared with the next packet's pts to find gaps.
    int64_t previousPacketPts = AV_NOPTS_VALUE;
    // The carry state for `av_rescale_delta`. Setting it to `AV_NOPTS_VALUE` makes the next
    // rescale start from that frame's own time.
    int64_t rescaleDeltaLast = AV_NOPTS_VALUE;
    int64_t decodes[2] = {0, 0}; // calls that gave a frame, calls that failed
};

// The program's decode(): a packet that does not go in is lost; one frame taken per call.
int decodeOnce(AVCodecContext* decoder, AVFrame* frame, bool* got, const AVPacket* packet, bool sendPacket) {
    *got = false;
    if (sendPacket) {
        // A send error other than EOF is returned. EOF, where the decoder was already told the
        // input ended, goes on to the receive.
        const int sent = avcodec_send_packet(decoder, packet);
        if (sent < 0 && sent != AVERROR_EOF)
            return sent;
    }
    // EAGAIN, meaning no frame yet, returns 0 with `got` false. EOF is returned as an error, which
    // makes the caller stop.
    const int received = avcodec_receive_frame(decoder, frame);
    if (received < 0 && received != AVERROR(EAGAIN))
        return received;
    *got = received >= 0;
    return 0;
}

// The program's handling of one packet of a stream (or, with no packet, of the end: one frame drained per call);
// says whether a frame came.
bool processPacket(InputStream& in, AVPacket* packet, AVFrame* frame) {
    AVCodecContext* decoder = in.decoder.get();
    const AVRational timeBase = in.stream->time_base;
    const bool video = decoder->codec_type == AVMEDIA_TYPE_VIDEO;
    // The first dts is pulled back by the decoder's reorder delay. With `has_b_frames` 2 at 25 fps
    // it is -2 * 1000000 / 25 = -80000 µs. Without an average rate it is 0.
    if (!in.sawFirst) {
        in.dts = in.stream->avg_frame_rate.num
                     ? -decoder->has_b_frames * AV_TIME_BASE / av_q2d(in.stream->avg_frame_rate)
                     : 0;
        in.pts = 0;
        in.sawFirst = true;
    }
    // A prediction left unknown, for example when a video duration was missing, falls back to the
    // current time.
    if (in.nextDts == AV_NOPTS_VALUE)
        in.nextDts = in.dts;
    if (in.nextPts == AV_NOPTS_VALUE)
        in.nextPts = in.pts;
    // A packet dts, converted to microseconds, resets both dts values. For sound the pts follows
    // it as well.
    if (packet && packet->dts != AV_NOPTS_VALUE) {
        in.nextDts = in.dts = av_rescale_q(packet->dts, timeBase, AV_TIME_BASE_Q);
        if (!video)
            in.nextPts = in.pts = in.dts;
    }
    bool gotAny = false;
    bool repeating = false;
    // The first pass sends the packet and later passes (`repeating`) only receive, so one packet
    // can yield several frames.
    for (;;) {
        in.pts = in.nextPts;
        in.dts = in.nextDts;
        bool got = false;
        int ret = 0;
        if (video) {
            if (packet && packet->size == 0)
                return false; // empty packets before the end are skipped, not taken for the end
            // The packet's dts is replaced by the predicted dts, converted back into stream units,
            // before it is sent.
            if (packet && !repeating)
                packet->dts =
                    in.dts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(in.dts, AV_TIME_BASE_Q, timeBase);
            ret = decodeOnce(decoder, frame, &got, packet, !repeating);
            // The dts moves on at the first pass, at the end (no packet), or when a later pass
            // produced a frame.
            if (!repeating || !packet || got) {
                int64_t durationDts = 0;
                if (packet && packet->duration) {
                    durationDts = av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q);
                } else if (decoder->framerate.num != 0 && decoder->framerate.den != 0) {
                    const int ticks = decoder->ticks_per_frame;
                    durationDts = int64_t(AV_TIME_BASE) * decoder->framerate.den * ticks / decoder->framerate.num /
                                  decoder->ticks_per_frame;
                }
                // An unknown dts or a zero duration leaves the next dts unknown.
                if (in.dts != AV_NOPTS_VALUE && durationDts)
                    in.nextDts += durationDts;
                else
                    in.nextDts = AV_NOPTS_VALUE;
            }
            // Picture frames are timed by the decoder's best-effort timestamp, in stream units.
            if (got)
                frame->pts = frame->best_effort_timestamp;
        } else {
            ret = decodeOnce(decoder, frame, &got, packet, !repeating);
            // A rate of 0 or less is treated as invalid data, which also keeps the divisions below
            // from dividing by zero.
            if (ret >= 0 && decoder->sample_rate <= 0)
                ret = AVERROR_INVALIDDATA;
            if (got && ret >= 0) {
                // Both predictions advance by the frame's length. 1024 samples at 48000 Hz add
                // 21333 µs, after integer division.
                in.nextPts += int64_t(AV_TIME_BASE) * frame->nb_samples / decoder->sample_rate;
                in.nextDts += int64_t(AV_TIME_BASE) * frame->nb_samples / decoder->sample_rate;
                AVRational frameTimeBase = timeBase;
                const AVPacket* given = repeating ? nullptr : packet;
                // A frame keeps its own pts. Otherwise it takes the pts of the packet sent on this
                // pass, in stream units. Otherwise it takes the predicted dts, and the time base
                // switches to microseconds to match.
                if (frame->pts != AV_NOPTS_VALUE) {
                } else if (given && given->pts != AV_NOPTS_VALUE) {
                    frame->pts = given->pts;
                } else {
                    frame->pts = in.dts;
                    frameTimeBase = AV_TIME_BASE_Q;
                }
                // When a packet's pts jumps further past the previous packet's pts than its
                // duration, the rescale carry is reset so timing restarts from this frame instead
                // of continuing the sample count.
                if (given && given->duration && in.previousPacketPts != AV_NOPTS_VALUE &&
                    given->pts != AV_NOPTS_VALUE && given->pts - in.previousPacketPts > given->duration)
                    in.rescaleDeltaLast = AV_NOPTS_VALUE;
                if (given)
                    in.previousPacketPts = given->pts;
                // Rescales into 1/sample_rate units. While times stay close enough, successive
                // frames follow on by sample count, so small jitter in the input stamps does not
                // reach the output.
                if (frame->pts != AV_NOPTS_VALUE)
                    frame->pts =
                        av_rescale_delta(frameTimeBase, frame->pts, AVRational{1, decoder->sample_rate},
                                         frame->nb_samples, &in.rescaleDeltaLast, AVRational{1, decoder->sample_rate});
            }
        }
        // Counts calls that gave a frame and calls that failed. EOF and calls with neither a frame
        // nor an error are not counted.
        if (ret != AVERROR_EOF && (got || ret < 0))
            ++in.decodes[ret < 0 ? 1 : 0];
        if (ret < 0)
            break;
        if (!got)
            break;
        gotAny = true;
        // A failed send into the graph returns false, which also ends the drain loop in `decode`.
        const bool sent = in.output->send(frame);
        av_frame_unref(frame);
        if (!sent)
            return false;
        // With no packet, one frame is taken per call, and `decode` keeps calling until nothing
        // comes.
        if (!packet)
            break;
        repeating = true;
    }
    return gotAny;
}

} // namespace

// Output is appended to the given strings, which are never cleared. During reading the result of
// `processPacket` is ignored; the return value reflects opening, picking, closing each graph and
// the ratio of failed decoding calls.
bool LibraryDecode::decode(const std::string& path, const Pictures* pictures, std::string* pictureBytes,
                           const Sound* sound, std::string* soundBytes) {
    auto format = openInput(path);
    if (!format)
        return false;
    std::vector<InputStream> inputs;
    // Takes the first stream that matches the specifier. Returns false when no stream matches or
    // its decoder cannot be opened.
    auto pick = [&](const char* selection, std::string chain, std::string* bytes, bool turned) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* stream = format->streams[i];
            if (avformat_match_stream_specifier(format.get(), stream, selection) <= 0)
                continue;
            InputStream in;
            in.stream = stream;
            in.decoder = openDecoder(stream, false);
            if (!in.decoder)
                return false;
            // The turn filters, each ending in a comma, go first; a 90-degree file turns the chain
            // into "transpose=clock," followed by the caller's chain.
            in.output = std::make_unique<OutputGraph>(stream, (turned ? turnFilters(stream) : "") + chain, bytes);
            inputs.push_back(std::move(in));
            return true;
        }
        return false;
    };
    // Without a pixel format the pictures keep the decoder's (the program's raw output of an encoder that takes any).
    const std::string pictureFormat =
        pictures && !pictures->pixelFormat.empty() ? ",format=pix_fmts=" + pictures->pixelFormat : std::string();
    if (pictures && !pick("v:0", pictures->chain + pictureFormat, pictureBytes, pictures->turnedAsShown))
        return false;
    // With rate 8000 and "s16" the chain ends in
    // ",aformat=sample_fmts=s16:sample_rates=8000:channel_layouts=mono".
    if (sound && !pick("a:0",
                       sound->chain + ",aformat=sample_fmts=" + sound->sampleFormat +
                           ":sample_rates=" + std::to_string(sound->rate) + ":channel_layouts=mono",
                       soundBytes, false))
        return false;
    // Streams not picked are discarded, so the demuxer drops their packets before they reach the
    // loop below.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        bool used = false;
        for (const InputStream& in : inputs)
            used = used || in.stream->index == int(i);
        if (!used)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    // The offset, in microseconds, moves the file's start to 0; a start of 1.4 s gives -1400000.
    const int64_t offset = format->start_time == AV_NOPTS_VALUE ? 0 : -format->start_time;

    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    // Each packet's times are shifted in its stream's units. At 1/90000, -1400000 µs becomes
    // -126000 ticks.
    while (readPacket(format.get(), packet.get()) >= 0) {
        for (InputStream& in : inputs) {
            if (in.stream->index != packet->stream_index)
                continue;
            const AVRational timeBase = in.stream->time_base;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts += av_rescale_q(offset, AV_TIME_BASE_Q, timeBase);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts += av_rescale_q(offset, AV_TIME_BASE_Q, timeBase);
            processPacket(in, packet.get(), frame.get());
        }
        av_packet_unref(packet.get());
    }
    for (InputStream& in : inputs) {
        // Drains each decoder with null packets until no frame comes out.
        while (processPacket(in, nullptr, frame.get())) {
        }
        // The end time is the last predicted pts in stream units, rounded to the nearest tick.
        // PASS_MINMAX leaves `AV_NOPTS_VALUE` (INT64_MIN) unchanged.
        const int64_t end = av_rescale_q_rnd(in.pts, AV_TIME_BASE_Q, in.stream->time_base,
                                             AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        if (!in.output->finish(end))
            return false;
    }
    // The program fails when more than two thirds of its decoding calls failed.
    int64_t gave = 0, failed = 0;
    for (const InputStream& in : inputs) {
        gave += in.decodes[0];
        failed += in.decodes[1];
    }
    // With 1 success and 3 failures, 9 > 8 and the result is false. With 1 success and 2 failures,
    // 6 > 6 is false and the result is true.
    return !(failed && 3 * failed > 2 * (gave + failed));
}

namespace {

// What the libraries report at the error level on the thread that reads, while it reads.
thread_local std::string* tReported = nullptr;
// Guards the one-time installation of the callback for the whole process; the callback is never
// removed.
std::once_flag gHooked;

void reportHook(void* context, int level, const char* format, va_list args) {
    // Messages are collected only on a thread whose `tReported` is set, and only at error level or
    // more severe (fatal, panic). Each message is cut to 1023 characters.
    if (tReported && level <= AV_LOG_ERROR) {
        char line[1024];
        va_list copy;
        // `args` is passed on to the default callback afterwards, so it is copied first; reading
        // one `va_list` twice is undefined.
        va_copy(copy, args);
        std::vsnprintf(line, sizeof line, format, copy);
        va_end(copy);
        tReported->append(line);
    }
    // Every message still reaches the default logger, whether or not it was collected.
    av_log_default_callback(context, level, format, args);
}

} // namespace

bool LibraryDecode::decodesCleanly(const std::string& path, std::string* errors) {
    std::call_once(gHooked, [] { av_log_set_callback(reportHook); });
    std::string reported;
    // The `Unhook` destructor clears the pointer on every return path, so later messages on this
    // thread never write into the destroyed string.
    tReported = &reported;
    struct Unhook {
        ~Unhook() { tReported = nullptr; }
    } unhook;
    auto format = openInput(path);
    if (!format) {
        if (errors)
            *errors = reported + "(cannot be opened)";
        return false;
    }
    // The program's default picks: the largest picture that is not a cover, the sound with the most channels.
    int video = -1, audio = -1;
    int64_t bestVideo = -1, bestAudio = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        // A default-flagged stream gets 5,000,000 added to its score. A default 640x480 stream
        // scores 5307200 and beats a non-default 1920x1080 one at 2073600. On equal scores the
        // earlier stream stays, because the comparison is strict.
        const int64_t preferred = 5000000LL * !!(stream->disposition & AV_DISPOSITION_DEFAULT);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            const int64_t score = int64_t(par->width) * par->height + preferred;
            if (score > bestVideo) {
                bestVideo = score;
                video = int(i);
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            const int64_t score = par->ch_layout.nb_channels + preferred;
            if (score > bestAudio) {
                bestAudio = score;
                audio = int(i);
            }
        }
    }
    // One slot per stream, left null for every stream that is not picked.
    std::vector<LibraryOwners::Decoder> decoders(format->nb_streams);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != video && int(i) != audio) {
            format->streams[i]->discard = AVDISCARD_ALL;
            continue;
        }
        decoders[i] = openDecoder(format->streams[i], true);
        if (!decoders[i]) {
            if (errors)
                *errors = reported + "(no decoder)";
            return false;
        }
    }
    bool clean = true;
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    // Sends one packet, or null to flush, then takes frames until EAGAIN or EOF. Any other error
    // marks the file as not clean.
    auto decodeAll = [&](AVCodecContext* decoder, const AVPacket* given) {
        const int sent = avcodec_send_packet(decoder, given);
        if (sent < 0 && sent != AVERROR_EOF) {
            clean = false;
            return;
        }
        for (;;) {
            const int got = avcodec_receive_frame(decoder, frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got < 0) {
                clean = false;
                return;
            }
            av_frame_unref(frame.get());
        }
    };
    int read = 0;
    while ((read = readPacket(format.get(), packet.get())) >= 0) {
        // Decoders are indexed by stream index; discarded streams have null decoders and are
        // skipped.
        AVCodecContext* decoder = decoders[size_t(packet->stream_index)].get();
        // Empty picture packets are skipped, as `processPacket` skips them.
        if (decoder && (packet->size > 0 || decoder->codec_type != AVMEDIA_TYPE_VIDEO))
            decodeAll(decoder, packet.get());
        av_packet_unref(packet.get());
    }
    // Reading that stops with anything other than EOF counts as an error.
    if (read != AVERROR_EOF)
        clean = false;
    for (auto& decoder : decoders)
        if (decoder)
            decodeAll(decoder.get(), nullptr);
    if (errors)
        *errors = reported;
    // Clean requires both no decoding error and no collected error-level message.
    return clean && reported.empty();
}
