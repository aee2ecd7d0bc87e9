#include "OutputPlan.h"

#include "FurtherTracks.h"
#include "base/EngineLog.h"
#include "base/SourceDamage.h"
#include "read/Demuxer.h"
#include "read/HdrSideData.h"
#include "read/StreamRecords.h"
#include "stages/EditChecks.h"
#include "stages/FilterGraphBuilder.h"
#include "write/AlphaPixelFormat.h"
#include "write/CodecCatalog.h"
#include "write/CodecFrameSizes.h"
#include "write/HdrPixelFormat.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace mediacore {

namespace {
// Edits of the picture other than its size.
bool editsBesidesSize(const ConvertSettings& s) {
    return s.fps > 0 || (s.rotateAngle && *s.rotateAngle % 360 != 0) || s.hFlip || s.vFlip || s.cropMargins ||
           s.brightness || s.contrast || s.saturation || !s.effects.empty() || s.subtitle ||
           !s.imageWatermarks.empty() || !s.textWatermarks.empty() || !s.videoWatermarks.empty();
}
} // namespace

bool OutputPlan::hasPictureEdits(const ConvertSettings& s) {
    return s.width > 0 || s.height > 0 || editsBesidesSize(s);
}

bool OutputPlan::hasSoundEdits(const ConvertSettings& s) {
    return s.mainAudioVolume != 1.0 || s.audioChannels > 0 || s.audioSampleRate > 0 || !s.music.empty();
}

namespace {
bool namesCopy(const std::string& name) {
    CodecCatalog::Choice choice;
    return !name.empty() && CodecCatalog::resolve(name, AVMEDIA_TYPE_VIDEO, choice) && choice.copy;
}

// Why a stream that has to be encoded cannot be, in the user's words: "no encoder here writes AMR-NB sound for a
// .3gp file" (the source's codec, where the container holds it, and the container's usual one).
std::string noEncoderText(AVMediaType type, AVCodecID sourceCodec, const std::string& outputPath,
                          const AVOutputFormat* container) {
    std::vector<std::string> names;
    if (sourceCodec != AV_CODEC_ID_NONE && CodecCatalog::accepts(container, sourceCodec))
        names.push_back(CodecCatalog::commonName(sourceCodec));
    if (const AVCodecID usual = CodecCatalog::defaultCodec(container, type);
        usual != AV_CODEC_ID_NONE && usual != sourceCodec)
        names.push_back(CodecCatalog::commonName(usual));
    std::string text = "no encoder here writes ";
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : " or ") + names[i] + " ";
    return text + (type == AVMEDIA_TYPE_VIDEO ? "video" : "sound") + " for a " +
           std::filesystem::path(outputPath).extension().string() + " file";
}

// Picks the codec for one stream: the named one, else the source's where possible, else the container's usual.
// "copy" is refused for a stream with edits of its kind (`edited`).
int chooseEncoder(const std::string& name, AVMediaType type, AVCodecID sourceCodec, const std::string& outputPath,
                  const AVOutputFormat* container, bool edited, bool& copy, const AVCodec*& encoder) {
    const char* kind = type == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    copy = false;
    encoder = nullptr;
    if (!name.empty()) {
        CodecCatalog::Choice choice;
        if (!CodecCatalog::resolve(name, type, choice))
            return EngineLog::failure("choose codec", AVERROR_ENCODER_NOT_FOUND,
                                      std::string("unknown ") + kind + " codec \"" + name + "\"");
        AVCodecID id = choice.copy ? sourceCodec : choice.encoder->id;
        if (!CodecCatalog::accepts(container, id))
            return EngineLog::failure("choose codec", AVERROR(EINVAL), CodecCatalog::cannotStore(id, outputPath));
        if (choice.copy && edited)
            return EngineLog::failure("plan output", AVERROR(EINVAL),
                                      std::string("a copied ") + kind + " stream cannot be edited");
        copy = choice.copy;
        encoder = choice.encoder;
        return 0;
    }
    // Wave and AIFF files can hold compressed sound, but players expect PCM there.
    const std::string format = container->name;
    const bool pcmOnly = format == "wav" || format == "aiff" || format == "w64";
    const bool pcm = std::string(avcodec_get_name(sourceCodec)).rfind("pcm_", 0) == 0;
    // Uncompressed pictures are encoded into the container's usual codec: nobody wants them in an edited file, and
    // most containers cannot hold their odd formats (palettes). Unedited, they are copied (copiesUnchanged).
    if (sourceCodec != AV_CODEC_ID_RAWVIDEO && CodecCatalog::accepts(container, sourceCodec) && (!pcmOnly || pcm))
        encoder = CodecCatalog::encoderFor(sourceCodec);
    if (!encoder) {
        AVCodecID usual = CodecCatalog::defaultCodec(container, type);
        encoder = usual != AV_CODEC_ID_NONE ? CodecCatalog::encoderFor(usual) : nullptr;
    }
    if (!encoder)
        return EngineLog::failure("choose codec", AVERROR_ENCODER_NOT_FOUND,
                                  noEncoderText(type, sourceCodec, outputPath, container));
    return 0;
}

AVPixelFormat choosePixelFormat(const AVCodec* encoder, AVPixelFormat source) {
    const AVPixelFormat* list = encoder->pix_fmts;
    if (!list)
        return source != AV_PIX_FMT_NONE ? source : AV_PIX_FMT_YUV420P;
    // Motion JPEG takes limited-range 4:2:0 only as an unofficial extension: give it its full-range formats.
    if (encoder->id == AV_CODEC_ID_MJPEG)
        return source == AV_PIX_FMT_YUVJ422P || source == AV_PIX_FMT_YUV422P ? AV_PIX_FMT_YUVJ422P
                                                                             : AV_PIX_FMT_YUVJ420P;
    // 4:2:0 plays everywhere; keep it whenever the encoder has it.
    for (const AVPixelFormat* p = list; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == AV_PIX_FMT_YUV420P)
            return *p;
    for (const AVPixelFormat* p = list; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == source)
            return *p;
    return avcodec_find_best_pix_fmt_of_list(list, source, 0, nullptr);
}

// The source's own pixel format where its codec's encoder takes it (4:2:2, 10 bits, alpha), else none.
AVPixelFormat keptPixelFormat(const AVCodec* encoder, AVPixelFormat source) {
    if (!encoder->pix_fmts || encoder->id == AV_CODEC_ID_MJPEG)
        return AV_PIX_FMT_NONE;
    for (const AVPixelFormat* p = encoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == source)
            return source;
    return AV_PIX_FMT_NONE;
}

// Encoders of our time keep any time base; the older ones want 1 / rate (MPEG-1/2, with their list of rates) or a
// 16-bit one (MPEG-4 part 2, H.263), and AVI stores a picture per tick of 1 / rate.
bool takesAnyPictureTimes(const AVCodec* encoder, const AVOutputFormat* container) {
    const AVCodecID modern[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_VP8, AV_CODEC_ID_VP9, AV_CODEC_ID_AV1};
    if (std::find(std::begin(modern), std::end(modern), encoder->id) == std::end(modern))
        return false;
    return container && std::string(container->name) != "avi";
}

AVRational chooseFrameRate(const AVCodec* encoder, double fps, const AVStream* source) {
    AVRational rate{0, 1};
    if (fps > 0)
        rate = av_d2q(fps, 100000);
    else if (const AVRational believed = StreamRecords::frameRate(source); believed.num > 0)
        rate = believed;
    else
        rate = AVRational{25, 1};
    // Many encoders keep the time base in 16 bits (MPEG-4 part 2, H.263).
    if (rate.den > 65535 || rate.num > 65535)
        av_reduce(&rate.num, &rate.den, rate.num, rate.den, 65535);
    // A rate of less than a picture in 65535 s (an MP4 whose pictures' time deltas say 2^31 ticks) reduces to 0,
    // which no encoder takes and no frame length can be counted from: such pictures are held at the usual rate.
    if (rate.num <= 0)
        rate = AVRational{25, 1};
    if (encoder->supported_framerates)
        rate = encoder->supported_framerates[av_find_nearest_q_idx(rate, encoder->supported_framerates)];
    return rate;
}

int chooseSampleRate(const AVCodec* encoder, int wanted) {
    const int* list = encoder->supported_samplerates;
    if (!list)
        return wanted;
    int best = 0;
    for (const int* r = list; *r; ++r) {
        if (*r == wanted)
            return wanted;
        // The nearest rate, preferring higher ones on a tie.
        if (!best || std::abs(*r - wanted) < std::abs(best - wanted) ||
            (std::abs(*r - wanted) == std::abs(best - wanted) && *r > best))
            best = *r;
    }
    return best;
}

int chooseChannels(const AVCodec* encoder, int wanted) {
    const AVChannelLayout* list = encoder->ch_layouts;
    if (!list)
        return wanted;
    int fallback = 0;
    for (const AVChannelLayout* l = list; l->nb_channels; ++l) {
        if (l->nb_channels == wanted)
            return wanted;
        if (l->nb_channels == 2 || !fallback)
            fallback = l->nb_channels;
    }
    return wanted == 1 ? 1 : fallback;
}

AVSampleFormat chooseSampleFormat(const AVCodec* encoder, AVSampleFormat source) {
    const AVSampleFormat* list = encoder->sample_fmts;
    if (!list)
        return source;
    for (const AVSampleFormat* f = list; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == source)
            return source;
    return list[0];
}

// The encoder's sample rate, channel count and sample format nearest to the settings' or, where they keep them,
// to the source's.
void chooseAudioFormat(const ConvertSettings& settings, int sourceRate, int sourceChannels, AVSampleFormat sourceFormat,
                       OutputPlan::Audio& audio) {
    audio.sampleRate =
        chooseSampleRate(audio.encoder, settings.audioSampleRate > 0 ? settings.audioSampleRate : sourceRate);
    audio.channels =
        chooseChannels(audio.encoder, settings.audioChannels > 0 ? settings.audioChannels : sourceChannels);
    audio.sampleFormat = chooseSampleFormat(audio.encoder, sourceFormat);
}

// Whether the output is written in the source's own kind of container. Moving copied packets into another kind
// may need their form changed (H.264 in AVI or MPEG-TS wants start codes, AAC in MPEG-TS wants ADTS headers).
bool sameContainer(const Demuxer& source, const AVOutputFormat* container) {
    const AVFormatContext* context = source.context();
    if (!context || !context->iformat || !container)
        return false;
    const std::string written = CodecCatalog::kind(container);
    std::string names = std::string(",") + context->iformat->name + ",";
    return names.find("," + written + ",") != std::string::npos;
}

// Whether a stream the settings leave unchanged is copied; `why` says which way it goes.
bool copiesUnchanged(const ConvertSettings& settings, const Demuxer& source, AVMediaType type, AVCodecID codec,
                     const AVOutputFormat* container, bool edited, std::string& why) {
    const bool video = type == AVMEDIA_TYPE_VIDEO;
    const std::string kind = video ? "video" : "audio";
    const std::string name = avcodec_get_name(codec);
    auto encode = [&](const std::string& reason) {
        why = kind + " encoded: " + reason;
        return false;
    };
    if (!(video ? settings.videoCodec : settings.audioCodec).empty() ||
        (video ? settings.videoBitrateKbps : settings.audioBitrateKbps) > 0)
        return encode("a codec or bit rate is set");
    // A size limit ends the file where its encoded pictures reach it; a sound no encoder here writes, each of whose
    // frames stands alone, is copied up to there instead (AMR in a phone's .3gp).
    const bool soundWithoutEncoder = !video && !CodecCatalog::encoderFor(codec) && CodecCatalog::everyPacketKey(codec);
    if (settings.sizeLimitBytes > 0 && !soundWithoutEncoder)
        return encode("a size limit is set");
    if (edited)
        return encode("the " + std::string(video ? "picture" : "sound") + " is edited");
    if (!CodecCatalog::accepts(container, codec))
        return encode(CodecCatalog::cannotStore(codec, settings.outputPath));
    if (!sameContainer(source, container))
        return encode(std::string("the output is not a ") + source.context()->iformat->name + " file as the source is");
    const bool ranged = settings.cutStartUs > 0 || settings.cutStopUs > 0;
    if (ranged && !CodecCatalog::everyPacketKey(codec))
        return encode("the range is cut inside " + name + "'s groups of pictures or frames");
    if (settings.sizeLimitBytes > 0) {
        why = kind + " copied: no encoder here writes " + CodecCatalog::commonName(codec) +
              ", whose every frame stands alone";
        return true;
    }
    why = kind + " copied: nothing changes its " + name + (ranged ? ", whose every packet stands alone" : "");
    return true;
}

bool lossless(AVCodecID id) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    return descriptor && (descriptor->props & AV_CODEC_PROP_LOSSLESS) && !(descriptor->props & AV_CODEC_PROP_LOSSY);
}

// An HDR source's pictures: kept HDR where the encoder holds it, with the source's colour tags, mastering display
// and light level; else tone-mapped (DynamicRangeStage) and tagged BT.709, at 8 bits.
void planColours(const Demuxer& source, int stream, AVPixelFormat sourceFormat, OutputPlan::Video& video) {
    const AVCodecParameters* par = source.stream(stream)->codecpar;
    const ColourKind kind = colourKindOf(par->color_trc);
    if (kind == ColourKind::Standard)
        return;
    PictureForm& form = video.form;
    const AVPixelFormat deep = HdrPixelFormat::choose(video.encoder, sourceFormat, video.pixelFormat);
    if (deep != AV_PIX_FMT_NONE) {
        video.pixelFormat = deep;
        video.colours = kind;
        form.colorRange = par->color_range;
        form.colorPrimaries = par->color_primaries;
        form.colorTransfer = par->color_trc;
        form.colorSpace = par->color_space;
        form.chromaLocation = par->chroma_location;
        // A file that cannot be read again for them (logged) is written without them.
        HdrSideData side;
        if (HdrSideData::read(source, stream, side) >= 0) {
            form.mastering = side.mastering;
            form.lightLevel = side.lightLevel;
        }
        return;
    }
    video.colours = ColourKind::Standard;
    // JPEG's full-range pictures (MJPEG) take BT.601's matrix, as DynamicRangeStage writes them.
    const std::string format = av_get_pix_fmt_name(video.pixelFormat) ? av_get_pix_fmt_name(video.pixelFormat) : "";
    const bool jpeg = format.rfind("yuvj", 0) == 0;
    form.colorRange = jpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    form.colorPrimaries = AVCOL_PRI_BT709;
    form.colorTransfer = AVCOL_TRC_BT709;
    form.colorSpace = jpeg ? AVCOL_SPC_BT470BG : AVCOL_SPC_BT709;
    form.chromaLocation = AVCHROMA_LOC_UNSPECIFIED;
}

int planVideo(const ConvertSettings& settings, const Demuxer& source, const std::vector<int64_t>& bitRates,
              OutputPlan& plan, bool copyUnchanged) {
    OutputPlan::Video& video = plan.video;
    const AVStream* stream = source.stream(video.stream);
    const AVCodecParameters* par = stream->codecpar;
    VideoFrameFormat format;
    format.width = par->width;
    format.height = par->height;
    format.rotation = StreamRecords::rotation(stream);
    format.mirrored = StreamRecords::mirrored(stream);
    // A job that turns the picture itself (SetRotateAngle) writes upright pixels anyway. Otherwise a container
    // that cannot say how the picture is turned gets it turned in its pixels, or it would play sideways.
    video.uprightPixels = !settings.rotateAngle && (format.rotation != 0 || format.mirrored) &&
                          !CodecCatalog::storesRotation(plan.container);
    std::string codec = settings.videoCodec;
    if (video.uprightPixels && namesCopy(codec)) {
        EngineLog::note(std::string(plan.container->name) +
                        " cannot store the picture's rotation: the picture is encoded upright instead of copied");
        codec.clear();
    }
    const bool edited = OutputPlan::hasPictureEdits(settings) || video.uprightPixels;
    std::string why;
    if (copyUnchanged &&
        copiesUnchanged(settings, source, AVMEDIA_TYPE_VIDEO, par->codec_id, plan.container, edited, why)) {
        plan.route = why;
        video.copy = true;
        return 0;
    }
    int rc = chooseEncoder(codec, AVMEDIA_TYPE_VIDEO, par->codec_id, settings.outputPath, plan.container, edited,
                           video.copy, video.encoder);
    if (copyUnchanged)
        plan.route = video.copy ? "video copied as asked" : why;
    if (rc < 0 || video.copy)
        return rc;
    const FilterGraphBuilder builder(settings);
    VideoTarget shape;
    shape.applyStreamRotation = video.uprightPixels;
    if (settings.cropMargins) {
        auto [pictureWidth, pictureHeight] = builder.pictureSize(format, shape);
        if ((rc = EditChecks::croppedSize(*settings.cropMargins, pictureWidth, pictureHeight)) < 0)
            return rc;
    }
    auto [w, h] = builder.editedSize(format, shape);
    video.width = settings.width > 0 ? settings.width : w;
    video.height = settings.height > 0 ? settings.height : h;
    if (codec.empty() && !CodecFrameSizes::takes(video.encoder->id, video.width, video.height)) {
        // The source's codec knows a few frame sizes only, and the edited picture has none of them.
        const std::string size = std::to_string(video.width) + "x" + std::to_string(video.height);
        const AVCodecID other = CodecFrameSizes::usualCodecFor(plan.container, video.width, video.height);
        if (other == AV_CODEC_ID_NONE)
            return EngineLog::failure("choose codec", AVERROR(EINVAL),
                                      std::string(plan.container->name) + " holds no codec that takes a " + size +
                                          " picture (" + video.encoder->name + " takes a few sizes only)");
        EngineLog::note(std::string(video.encoder->name) + " cannot take a " + size +
                        " picture: " + avcodec_get_name(other) + " instead");
        video.encoder = CodecCatalog::encoderFor(other);
    }
    // A crop keeps the pixels' shape; a codec that can state it at the source's size but not at the cropped one
    // would show the picture stretched: it takes a codec the container holds that states it, where there is one.
    const AVRational aspect = StreamRecords::pixelAspect(stream);
    const bool turned = settings.rotateAngle && (*settings.rotateAngle % 180 + 180) % 180 == 90;
    if (codec.empty() && settings.width <= 0 && settings.height <= 0 && !video.uprightPixels && !turned &&
        CodecFrameSizes::statesPixelAspect(video.encoder->id, par->width, par->height, aspect) &&
        !CodecFrameSizes::statesPixelAspect(video.encoder->id, video.width, video.height, aspect)) {
        const std::string shape = std::to_string(video.width) + "x" + std::to_string(video.height) + " of " +
                                  std::to_string(aspect.num) + ":" + std::to_string(aspect.den) + " pixels";
        const AVCodecID other = CodecFrameSizes::usualCodecFor(plan.container, video.width, video.height, aspect);
        if (other == AV_CODEC_ID_NONE) {
            EngineLog::note(std::string(plan.container->name) + " holds no codec that states " + shape + ": " +
                            video.encoder->name + " shows them in the nearest shape it states");
        } else {
            EngineLog::note(std::string(video.encoder->name) + " cannot state " + shape + ": " +
                            avcodec_get_name(other) + " instead");
            video.encoder = CodecCatalog::encoderFor(other);
        }
    }
    const AVPixelFormat sourceFormat = StreamRecords::pixelFormat(stream);
    if (codec.empty() && video.encoder->id == par->codec_id) {
        video.pixelFormat = keptPixelFormat(video.encoder, sourceFormat);
        // Fields stay apart only in pictures that go through whole: a size the settings give that is the source's
        // (a join's) keeps them.
        const bool whole = !video.uprightPixels && !editsBesidesSize(settings) && video.width == par->width &&
                           video.height == par->height;
        video.form = PictureForm::of(par, whole);
    }
    if (video.pixelFormat == AV_PIX_FMT_NONE)
        video.pixelFormat = AlphaPixelFormat::choose(video.encoder, sourceFormat, plan.container);
    if (video.pixelFormat == AV_PIX_FMT_NONE)
        video.pixelFormat = choosePixelFormat(video.encoder, sourceFormat);
    planColours(source, video.stream, sourceFormat, video);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(video.pixelFormat);
    if (descriptor && (descriptor->log2_chroma_w || descriptor->log2_chroma_h)) {
        // Subsampled chroma needs even sizes; an odd source size loses its last row or column.
        video.width = std::max(2, video.width & ~1);
        video.height = std::max(2, video.height & ~1);
    }
    video.frameRate = chooseFrameRate(video.encoder, settings.fps, stream);
    video.keepsPictureTimes = settings.fps <= 0 && takesAnyPictureTimes(video.encoder, plan.container);
    if (settings.videoBitrateKbps > 0) {
        video.bitRate = static_cast<int64_t>(settings.videoBitrateKbps) * 1000;
    } else if (bitRates[video.stream] > 0 && par->width > 0 && par->height > 0) {
        // About the source's bit rate, in proportion to the pixels when the size changes.
        double scale =
            static_cast<double>(video.width) * video.height / (static_cast<double>(par->width) * par->height);
        video.bitRate = std::max<int64_t>(100'000, std::llround(bitRates[video.stream] * scale));
    }
    return 0;
}

// Vorbis accepts only the rates its modes cover for the sample rate and channel count (measured on libvorbis
// 1.3: mono 44.1 kHz takes 32 to 240 kb/s, stereo 45 to 500 kb/s; mono 8 kHz 8 to 42, stereo 12 to 80); a rate
// outside makes its encoder refuse to open.
int64_t fitVorbisBitRate(int sampleRate, int channels, int64_t bitRate) {
    int64_t low = 0, high = 0; // for one and for two channels, in kb/s
    if (sampleRate <= 8000)
        low = channels > 1 ? 12 : 8, high = channels > 1 ? 80 : 40;
    else if (sampleRate <= 11025)
        low = channels > 1 ? 16 : 12, high = channels > 1 ? 96 : 48;
    else if (sampleRate <= 24000)
        low = channels > 1 ? 32 : 16, high = channels > 1 ? 160 : 80;
    else if (sampleRate <= 32000)
        low = channels > 1 ? 40 : 32, high = channels > 1 ? 320 : 160;
    else
        low = channels > 1 ? 45 : 32, high = channels > 1 ? 500 : 240;
    const int64_t scale = channels > 2 ? channels : 2; // more channels: the stereo range per pair
    if (channels > 2)
        low = low * scale / 2, high = high * scale / 2;
    return std::clamp<int64_t>(bitRate, low * 1000, high * 1000);
}

// MPEG audio layer II knows only the bit rates of its header table (kbit/s, per stream): any other rate, such as
// one carried over from a 69 kb/s source, makes its encoder refuse to open. Vorbis has a range per sample rate
// and channel count. Other encoders take any rate.
int64_t fitAudioBitRate(const AVCodec* encoder, int sampleRate, int channels, int64_t bitRate) {
    if (bitRate <= 0)
        return bitRate;
    if (encoder->id == AV_CODEC_ID_VORBIS)
        return fitVorbisBitRate(sampleRate, channels, bitRate);
    if (encoder->id != AV_CODEC_ID_MP2)
        return bitRate;
    static const int mpeg1[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int* table = sampleRate >= 32000 ? mpeg1 : mpeg2;
    int64_t best = table[0] * 1000LL;
    for (int i = 0; i < 14; ++i) {
        const int64_t rate = table[i] * 1000LL;
        if (std::llabs(rate - bitRate) <= std::llabs(best - bitRate))
            best = rate;
    }
    return best;
}

int planAudio(const ConvertSettings& settings, const Demuxer& source, const std::vector<int64_t>& bitRates,
              OutputPlan& plan, bool copyUnchanged) {
    OutputPlan::Audio& audio = plan.audio;
    const AVStream* stream = source.stream(audio.stream);
    const AVCodecParameters* par = stream->codecpar;
    const bool edited = OutputPlan::hasSoundEdits(settings);
    std::string why;
    if (copyUnchanged &&
        copiesUnchanged(settings, source, AVMEDIA_TYPE_AUDIO, par->codec_id, plan.container, edited, why)) {
        plan.route += (plan.route.empty() ? "" : "; ") + why;
        audio.copy = true;
        return 0;
    }
    int rc = chooseEncoder(settings.audioCodec, AVMEDIA_TYPE_AUDIO, par->codec_id, settings.outputPath, plan.container,
                           edited, audio.copy, audio.encoder);
    if (copyUnchanged)
        plan.route += (plan.route.empty() ? "" : "; ") + (audio.copy ? std::string("audio copied as asked") : why);
    if (rc < 0 || audio.copy)
        return rc;
    chooseAudioFormat(settings, par->sample_rate, par->ch_layout.nb_channels, static_cast<AVSampleFormat>(par->format),
                      audio);
    if (lossless(audio.encoder->id))
        return 0;
    if (settings.audioBitrateKbps > 0) {
        audio.bitRate = static_cast<int64_t>(settings.audioBitrateKbps) * 1000;
    } else {
        // About the source's rate; a lossless source gets a transparent lossy rate instead of its own.
        int64_t perChannel = lossless(par->codec_id) || bitRates[audio.stream] <= 0
                                 ? 96'000
                                 : bitRates[audio.stream] / std::max(1, par->ch_layout.nb_channels);
        perChannel = std::clamp<int64_t>(perChannel, 32'000, 160'000);
        audio.bitRate = perChannel * audio.channels;
    }
    audio.bitRate = fitAudioBitRate(audio.encoder, audio.sampleRate, audio.channels, audio.bitRate);
    return 0;
}
// A damaged sound stream beside the whole one a job takes is left out, as a player leaves out what it cannot read.
void noteDamagedSoundLeftOut(const Demuxer& source) {
    if (const int damaged = source.damagedSoundStream(); damaged >= 0)
        EngineLog::note("the sound of stream " + std::to_string(damaged) + " of " + source.path() +
                        " has a damaged header: left out");
}

// The music alone (main audio disabled or absent): the container's usual codec unless one is named, with the
// rate and channels of the file's own sound where the settings keep them (it is only muted), 48 kHz stereo for a
// file without sound.
int planMusicOnly(const ConvertSettings& settings, const Demuxer& source, OutputPlan& plan) {
    OutputPlan::Audio& audio = plan.audio;
    audio.musicOnly = true;
    int rc = chooseEncoder(settings.audioCodec, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_NONE, settings.outputPath,
                           plan.container, false, audio.copy, audio.encoder);
    if (rc < 0)
        return rc;
    if (audio.copy || !audio.encoder)
        return EngineLog::failure("plan output", AVERROR(EINVAL), "music without main audio cannot be copied");
    const int own = settings.audioStreamIndex >= 0 ? settings.audioStreamIndex : source.firstAudioStream();
    const AVStream* ownStream = own >= 0 ? source.stream(own) : nullptr;
    const AVCodecParameters* par =
        ownStream && ownStream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? ownStream->codecpar : nullptr;
    if (par && par->sample_rate > 0 && par->ch_layout.nb_channels > 0)
        chooseAudioFormat(settings, par->sample_rate, par->ch_layout.nb_channels, AV_SAMPLE_FMT_FLTP, audio);
    else
        chooseAudioFormat(settings, 48000, 2, AV_SAMPLE_FMT_FLTP, audio);
    if (!lossless(audio.encoder->id))
        audio.bitRate = settings.audioBitrateKbps > 0 ? static_cast<int64_t>(settings.audioBitrateKbps) * 1000
                                                      : 96'000 * audio.channels;
    audio.bitRate = fitAudioBitRate(audio.encoder, audio.sampleRate, audio.channels, audio.bitRate);
    return 0;
}
} // namespace

bool OutputPlan::sameKind(const Demuxer& source, const AVOutputFormat* container) {
    return sameContainer(source, container);
}

bool OutputPlan::carriesFurther(const ConvertSettings& settings, const Demuxer& source,
                                const AVOutputFormat* container) {
    auto keeps = [](const std::string& codec) { return codec.empty() || namesCopy(codec); };
    return container && sameContainer(source, container) && keeps(settings.videoCodec) && keeps(settings.audioCodec) &&
           settings.videoBitrateKbps <= 0 && settings.audioBitrateKbps <= 0;
}

std::vector<int> OutputPlan::furtherStreams(const ConvertSettings& settings, const Demuxer& source,
                                            const AVOutputFormat* container, int video, int mainAudio) {
    if (!carriesFurther(settings, source, container))
        return {};
    const bool otherSound = settings.audioStreamIndex < 0 && !settings.mainAudioDisabled;
    return FurtherTracks::streams(source, container, video, mainAudio, otherSound);
}

int OutputPlan::make(const ConvertSettings& settings, const Demuxer& source, const std::vector<int64_t>& bitRates,
                     OutputPlan& plan, bool copyUnchanged) {
    plan = OutputPlan();
    plan.container = CodecCatalog::containerFor(settings.outputPath);
    if (!plan.container)
        return EngineLog::failure("plan output", AVERROR_MUXER_NOT_FOUND, "unknown container: " + settings.outputPath);
    plan.video.stream = CodecCatalog::isAudioOnly(settings.outputPath) ? -1 : source.firstVideoStream();
    // Sound alone is not what the file holds.
    if (plan.video.stream < 0 && !CodecCatalog::isAudioOnly(settings.outputPath) && source.hasUnreadableVideo())
        return EngineLog::failure("plan output", AVERROR_INVALIDDATA, "the video cannot be read: " + source.path());
    if (source.timingDamaged())
        return EngineLog::failure("plan output", kTimingDamaged,
                                  std::to_string(source.durationUs()) + " µs for the bytes of " + source.path());
    // Left out, the sound would be lost in silence; read as its header says, it would run for hours or fail in a
    // filter. The user can leave the main sound out instead.
    if (!settings.mainAudioDisabled) {
        if (const int damaged = source.damagedTakenSound(settings.audioStreamIndex); damaged >= 0)
            return EngineLog::failure("plan output", kSoundHeaderDamaged,
                                      "stream " + std::to_string(damaged) + " of " + source.path());
        noteDamagedSoundLeftOut(source);
    }
    if (!settings.mainAudioDisabled)
        plan.audio.stream = settings.audioStreamIndex >= 0 ? settings.audioStreamIndex : source.firstAudioStream();
    if (plan.video.stream < 0 && plan.audio.stream < 0 && settings.music.empty())
        return EngineLog::failure("plan output", AVERROR_STREAM_NOT_FOUND,
                                  "nothing to write into " + settings.outputPath);
    int rc = 0;
    if (plan.video.stream >= 0 && (rc = planVideo(settings, source, bitRates, plan, copyUnchanged)) < 0)
        return rc;
    if (plan.audio.stream >= 0 && (rc = planAudio(settings, source, bitRates, plan, copyUnchanged)) < 0)
        return rc;
    if (plan.audio.stream < 0 && !settings.music.empty() && (rc = planMusicOnly(settings, source, plan)) < 0)
        return rc;
    if (copyUnchanged) {
        plan.further = furtherStreams(settings, source, plan.container, plan.video.stream, plan.audio.stream);
        plan.chapters = carriesFurther(settings, source, plan.container);
    }
    return 0;
}

} // namespace mediacore
