#include "Encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DnxhdProfile.h"
#include "base/EngineLog.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <string>

namespace mediacore {

namespace {
// Speed settings: exports should finish in reasonable time on a desktop machine.
void addSpeedOptions(const AVCodec* codec, bool fastest, const std::string& profile, AVDictionary** options) {
    std::string name = codec->name;
    if (name == "libx264") {
        av_dict_set(options, "preset", fastest ? "ultrafast" : "veryfast", 0);
        // The fastest preset turns off the tools that make Main and High profile (and much of the quality at a
        // bit rate); they cost little, and the profile asked for is the one the stream continues.
        if (fastest && profile != "baseline")
            av_dict_set(options, "x264-params", profile == "main" ? "cabac=1" : "cabac=1:8x8dct=1", 0);
    } else if (name == "libx265") {
        // x265's fastest preset saves little over the next one and loses visibly more.
        av_dict_set(options, "preset", fastest ? "superfast" : "veryfast", 0);
    } else if (name == "libvpx-vp9" || name == "libvpx") {
        av_dict_set(options, "deadline", "good", 0);
        av_dict_set(options, "cpu-used", "5", 0);
        av_dict_set(options, "row-mt", "1", 0);
    } else if (name == "libsvtav1") {
        av_dict_set(options, "preset", "10", 0);
    }
}

// An HDR picture's mastering display and light level in the settings of the encoders that write them beside the
// pictures (HEVC's messages, AV1's metadata units) from their own settings only, FFmpeg's wrappers not passing
// them on from the frames: x265 takes chromaticities in 1/50000 and luminance in 1/10000 cd/m2, SVT-AV1 both as
// decimals; green, blue, red, white point, then the largest and smallest luminance. Empty where there is none.
std::string masteringParams(const Encoder::Video& video, bool decimals) {
    std::string params;
    if (const auto& m = video.form.mastering; m && m->has_primaries && m->has_luminance) {
        auto value = [&](AVRational q, int64_t scale) {
            if (!decimals)
                return std::to_string(av_rescale(q.num, scale, q.den));
            char text[32];
            std::snprintf(text, sizeof text, "%.5f", av_q2d(q));
            return std::string(text);
        };
        auto point = [&](const AVRational xy[2]) {
            return "(" + value(xy[0], 50000) + "," + value(xy[1], 50000) + ")";
        };
        params += std::string(decimals ? "mastering-display" : "master-display") + "=G" +
                  point(m->display_primaries[1]) + "B" + point(m->display_primaries[2]) + "R" +
                  point(m->display_primaries[0]) + "WP" + point(m->white_point) + "L(" +
                  value(m->max_luminance, 10000) + "," + value(m->min_luminance, 10000) + ")";
    }
    if (const auto& l = video.form.lightLevel)
        params += std::string(params.empty() ? "" : ":") + (decimals ? "content-light=" : "max-cll=") +
                  std::to_string(l->MaxCLL) + "," + std::to_string(l->MaxFALL);
    return params;
}

// x265's settings: quiet, no B-frames where the pictures go in presentation order, the HDR data.
std::string x265Params(const Encoder::Video& video) {
    std::string params = "log-level=error";
    if (video.inPresentationOrder)
        params += ":bframes=0";
    if (const std::string hdr = masteringParams(video, false); !hdr.empty())
        params += ":" + hdr;
    return params;
}

// SVT-AV1 waits for the packet that ends its stream when it is drained or freed, and makes that packet only after
// a frame: drained or freed without ever having had one (a job that failed or was stopped before its first
// picture, a range without pictures), it waits for ever.
bool closeWaitsForAFrame(const AVCodecContext* context) {
    return context->codec_type == AVMEDIA_TYPE_VIDEO && std::string(context->codec->name) == "libsvtav1";
}
} // namespace

Encoder::~Encoder() {
    close();
}

void Encoder::close() {
    if (_context && _framesIn == 0 && closeWaitsForAFrame(_context.get())) {
        // A black picture, drained with its packets dropped, lets it close.
        FramePtr blank = makeFrame();
        if (blank) {
            blank->width = _context->width;
            blank->height = _context->height;
            blank->format = _context->pix_fmt;
            blank->pts = 0;
        }
        if (blank && av_frame_get_buffer(blank.get(), 0) >= 0) {
            const ptrdiff_t lines[4] = {blank->linesize[0], blank->linesize[1], blank->linesize[2], blank->linesize[3]};
            av_image_fill_black(blank->data, lines, _context->pix_fmt, _context->color_range, blank->width,
                                blank->height);
            if (avcodec_send_frame(_context.get(), blank.get()) >= 0 &&
                avcodec_send_frame(_context.get(), nullptr) >= 0) {
                PacketPtr packet = makePacket();
                while (packet && avcodec_receive_packet(_context.get(), packet.get()) >= 0)
                    av_packet_unref(packet.get());
            }
        }
    }
    _context.reset();
    _drainedEmpty = false;
    _framesIn = 0;
    _packetsOut = 0;
    _nextSamplePts = AV_NOPTS_VALUE;
    _firstSamplePts = AV_NOPTS_VALUE;
    _samplesOut = 0;
}

int Encoder::finishOpen(CodecContextPtr context, const AVCodec* codec, AVDictionary** options) {
    int rc = avcodec_open2(context.get(), codec, options);
    av_dict_free(options);
    if (rc < 0)
        return EngineLog::failure("open encoder", rc, codec->name);
    close();
    _context = std::move(context);
    return 0;
}

int Encoder::open(const Video& video) {
    CodecContextPtr context(avcodec_alloc_context3(video.codec));
    if (!context)
        return EngineLog::failure("allocate encoder", AVERROR(ENOMEM));
    context->width = video.width;
    context->height = video.height;
    context->pix_fmt = video.pixelFormat;
    context->time_base = video.timeBase;
    context->framerate = video.frameRate;
    context->sample_aspect_ratio = video.sampleAspect;
    if (video.bitRate > 0)
        context->bit_rate = video.bitRate;
    context->thread_count = 0;
    if (video.globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (video.maxBFrames >= 0)
        context->max_b_frames = video.maxBFrames;
    context->color_range = video.form.colorRange;
    context->color_primaries = video.form.colorPrimaries;
    context->color_trc = video.form.colorTransfer;
    context->colorspace = video.form.colorSpace;
    context->chroma_sample_location = video.form.chromaLocation;
    context->field_order = video.form.fieldOrder;
    bool fieldsApart = video.form.interlaced();
    DnxhdProfile::Choice dnxhd;
    if (video.codec->id == AV_CODEC_ID_DNXHD && video.profile.empty()) {
        dnxhd = DnxhdProfile::choose(video.width, video.height, video.pixelFormat, fieldsApart, video.bitRate);
        fieldsApart = dnxhd.fieldCoded;
        if (dnxhd.fieldCoded)
            context->bit_rate = dnxhd.bitRate;
    }
    if (fieldsApart)
        context->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    AVDictionary* options = nullptr;
    addSpeedOptions(video.codec, video.fastest, video.profile, &options);
    if (video.inPresentationOrder)
        context->max_b_frames = 0;
    if (std::string(video.codec->name) == "libx265")
        av_dict_set(&options, "x265-params", x265Params(video).c_str(), 0);
    else if (const std::string hdr = masteringParams(video, true);
             std::string(video.codec->name) == "libsvtav1" && !hdr.empty())
        av_dict_set(&options, "svtav1-params", hdr.c_str(), 0);
    if (!video.profile.empty())
        av_dict_set(&options, "profile", video.profile.c_str(), 0);
    else if (dnxhd.profile)
        av_dict_set(&options, "profile", dnxhd.profile, 0);
    return finishOpen(std::move(context), video.codec, &options);
}

int Encoder::open(const Audio& audio) {
    CodecContextPtr context(avcodec_alloc_context3(audio.codec));
    if (!context)
        return EngineLog::failure("allocate encoder", AVERROR(ENOMEM));
    context->sample_rate = audio.sampleRate;
    context->sample_fmt = audio.sampleFormat;
    av_channel_layout_default(&context->ch_layout, audio.channels);
    context->time_base = AVRational{1, audio.sampleRate};
    if (audio.bitRate > 0)
        context->bit_rate = audio.bitRate;
    context->thread_count = 0;
    if (audio.globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    return finishOpen(std::move(context), audio.codec, &options);
}

int Encoder::frameSize() const {
    if (_context->codec_type != AVMEDIA_TYPE_AUDIO)
        return 0;
    if (_context->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
        return 0;
    return _context->frame_size;
}

int Encoder::push(AVFrame* frame, AVRational frameTimeBase) {
    if (!frame && _framesIn == 0) {
        if (_drainedEmpty)
            return AVERROR_EOF;
        _drainedEmpty = true;
        return 0;
    }
    if (!frame)
        return avcodec_send_frame(_context.get(), nullptr);
    // Lives until the frame has been sent: the encoder reads the padded copy, not the caller's frame.
    FramePtr padded;
    if (_context->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (_nextSamplePts == AV_NOPTS_VALUE) {
            _nextSamplePts =
                frame->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(frame->pts, frameTimeBase, _context->time_base);
            _firstSamplePts = _nextSamplePts;
        }
        int required = frameSize();
        if (_framesIn == 0 && required > 0 && leadsInWithSilence()) {
            if (int rc = pushLeadIn(*frame, required); rc < 0)
                return rc;
        }
        // An encoder without a short last frame gets the tail padded with silence.
        if (required > 0 && frame->nb_samples < required &&
            !(_context->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
            padded = makeSilence(*frame, required);
            if (!padded)
                return AVERROR(ENOMEM);
            av_samples_copy(padded->extended_data, frame->extended_data, 0, 0, frame->nb_samples,
                            frame->ch_layout.nb_channels, static_cast<AVSampleFormat>(frame->format));
            frame = padded.get();
        }
        frame->pts = _nextSamplePts;
        _nextSamplePts += frame->nb_samples;
    } else if (frame->pts != AV_NOPTS_VALUE) {
        frame->pts = av_rescale_q(frame->pts, frameTimeBase, _context->time_base);
    }
    // Frames leave the filter graph marked with their source picture type; let the encoder decide.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    // Interlaced encoders take each picture's field order from the frame; a picture made here (black, a
    // transition) would otherwise say bottom field first.
    if (_context->codec_type == AVMEDIA_TYPE_VIDEO && (_context->flags & AV_CODEC_FLAG_INTERLACED_DCT)) {
        frame->interlaced_frame = 1;
        frame->top_field_first = _context->field_order == AV_FIELD_TT || _context->field_order == AV_FIELD_TB;
    }
    int rc = avcodec_send_frame(_context.get(), frame);
    if (rc >= 0)
        ++_framesIn;
    return rc;
}

bool Encoder::takesDelayUnset() const {
    return _context->codec && std::strcmp(_context->codec->name, "libx265") == 0;
}

// FFmpeg's WMA decoder gives nothing for the first frame of a stream (its transform overlaps the frame before, which
// is not there), so the first 2048 samples FFmpeg's WMA encoder is given are never heard: the ffmpeg program's encode
// of a tone starting after silence plays the tone from 2048 samples later on. The silence's packet starts a frame
// before the sound; where that is before 0, the writer moves the whole file (every stream alike) 46 ms later.
bool Encoder::leadsInWithSilence() const {
    return _context->codec_id == AV_CODEC_ID_WMAV1 || _context->codec_id == AV_CODEC_ID_WMAV2;
}

// A frame of silence just before `first`, the one the decoder drops: the first real samples come out.
int Encoder::pushLeadIn(const AVFrame& first, int samples) {
    FramePtr silence = makeSilence(first, samples);
    if (!silence)
        return AVERROR(ENOMEM);
    _nextSamplePts -= samples;
    _firstSamplePts = _nextSamplePts;
    silence->pts = _nextSamplePts;
    _nextSamplePts += samples;
    int rc = avcodec_send_frame(_context.get(), silence.get());
    if (rc >= 0)
        ++_framesIn;
    return rc;
}

FramePtr Encoder::makeSilence(const AVFrame& like, int samples) {
    FramePtr silence = makeFrame();
    if (!silence)
        return nullptr;
    silence->format = like.format;
    silence->sample_rate = like.sample_rate;
    av_channel_layout_copy(&silence->ch_layout, &like.ch_layout);
    silence->nb_samples = samples;
    if (av_frame_get_buffer(silence.get(), 0) < 0)
        return nullptr;
    av_samples_set_silence(silence->extended_data, 0, samples, silence->ch_layout.nb_channels,
                           static_cast<AVSampleFormat>(silence->format));
    return silence;
}

int Encoder::pull(AVPacket* packet) {
    if (_drainedEmpty)
        return AVERROR_EOF;
    int rc = avcodec_receive_packet(_context.get(), packet);
    if (rc >= 0) {
        ++_packetsOut;
        // libx265 takes each packet's decoding time as its presentation time less that of the picture its B-frame
        // delay names (the second or third), which it reads before ever setting when it is given fewer pictures:
        // an encode of one or two pictures (the head of a cut just before a key picture) gets whatever its memory
        // held as decoding times, and the .mov writer refuses them ("pts/dts pair unsupported") as the heap
        // happens to be. So few pictures are not reordered: each decodes at its own presentation time.
        if (_framesIn <= kUnreorderedPictures && packet->pts != AV_NOPTS_VALUE && takesDelayUnset())
            packet->dts = packet->pts;
        if (_context->codec_type == AVMEDIA_TYPE_AUDIO && packet->duration > 0)
            _samplesOut += av_rescale_q(packet->duration, _context->time_base, AVRational{1, _context->sample_rate});
    }
    return rc;
}

int64_t Encoder::samplesInFlight() const {
    if (!_context || _context->codec_type != AVMEDIA_TYPE_AUDIO || _nextSamplePts == AV_NOPTS_VALUE)
        return 0;
    const int64_t in =
        av_rescale_q(_nextSamplePts - _firstSamplePts, _context->time_base, AVRational{1, _context->sample_rate});
    return std::max<int64_t>(0, in - _samplesOut);
}

} // namespace mediacore
