#include "Decoder.h"

#include "StreamRecords.h"
#include "base/EngineLog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mediacore {

int Decoder::open(const AVStream* stream, int threads) {
    // FFmpeg's own VP8 and VP9 decoders leave the alpha plane a WebM file keeps beside each picture out.
    const AVCodec* codec = nullptr;
    if (StreamRecords::carriesAlpha(stream))
        codec = avcodec_find_decoder_by_name(stream->codecpar->codec_id == AV_CODEC_ID_VP9 ? "libvpx-vp9" : "libvpx");
    int rc = open(stream->codecpar, stream->time_base, threads, codec);
    const AVRational stated = stream->sample_aspect_ratio;
    if (rc < 0 || _context->codec_type != AVMEDIA_TYPE_VIDEO || stated.num <= 0 || stated.den <= 0)
        return rc;
    _statedAspect = stated;
    _context->sample_aspect_ratio = stated;
    return rc;
}

int Decoder::open(const AVCodecParameters* parameters, AVRational timeBase, int threads) {
    return open(parameters, timeBase, threads, nullptr);
}

int Decoder::open(const AVCodecParameters* parameters, AVRational timeBase, int threads, const AVCodec* codec) {
    if (!codec)
        codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return EngineLog::failure("find decoder", AVERROR_DECODER_NOT_FOUND, avcodec_get_name(parameters->codec_id));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return EngineLog::failure("allocate decoder", AVERROR(ENOMEM));
    int rc = avcodec_parameters_to_context(context.get(), parameters);
    if (rc < 0)
        return EngineLog::failure("configure decoder", rc, codec->name);
    context->pkt_timebase = timeBase;
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    rc = avcodec_open2(context.get(), codec, nullptr);
    if (rc < 0)
        return EngineLog::failure("open decoder", rc, codec->name);
    _timeBase = timeBase;
    _statedAspect = AVRational{0, 1};
    _keyGiven = false;
    _context = std::move(context);
    return 0;
}

namespace {
// What a damaged packet gives: the packet is skipped, as players and the ffmpeg program do, and the next one
// decodes again (at the latest from the next key frame). Running out of memory or a stop is no damage.
bool damage(int rc) {
    return rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && rc != AVERROR(ENOMEM) && rc != AVERROR_EXIT;
}
} // namespace

int Decoder::push(const AVPacket* packet) {
    _draining = packet == nullptr;
    int rc = avcodec_send_packet(_context.get(), packet);
    return damage(rc) ? 0 : rc;
}

namespace {
// A picture predicted from others, by a decoder that, started without those others, predicts it from a grey picture
// it makes up: those built on the H.263 family's (MPEG-4 Part 2, H.263, Sorenson Spark, MS-MPEG-4, WMV 7 and 8,
// RealVideo 1 and 2). Others give no picture they cannot decode from what they had (H.264 and HEVC give none
// before a picture they can start from, MPEG-2 none before a key picture, VP8 and VP9 refuse such pictures).
bool predictedFromNothing(const AVCodecContext* context, const AVFrame* frame) {
    switch (context->codec_id) {
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_H263:
    case AV_CODEC_ID_H263P:
    case AV_CODEC_ID_H263I:
    case AV_CODEC_ID_FLV1:
    case AV_CODEC_ID_MSMPEG4V1:
    case AV_CODEC_ID_MSMPEG4V2:
    case AV_CODEC_ID_MSMPEG4V3:
    case AV_CODEC_ID_WMV1:
    case AV_CODEC_ID_WMV2:
    case AV_CODEC_ID_RV10:
    case AV_CODEC_ID_RV20:
        break;
    default:
        return false;
    }
    const AVPictureType type = frame->pict_type;
    return !frame->key_frame && (type == AV_PICTURE_TYPE_P || type == AV_PICTURE_TYPE_B || type == AV_PICTURE_TYPE_S);
}
} // namespace

int Decoder::receive(AVFrame* frame) {
    int rc = avcodec_receive_frame(_context.get(), frame);
    for (int skipped = 0; damage(rc); ++skipped) {
        // A frame thread reports a damaged packet here rather than in push().
        if (skipped >= kMaxSkippedFrames)
            return _draining ? AVERROR_EOF : AVERROR(EAGAIN);
        rc = avcodec_receive_frame(_context.get(), frame);
    }
    return rc;
}

int Decoder::pull(AVFrame* frame) {
    // A reordering stream's picture is held until the three after it are decoded, to tell a picture moved out of
    // its place (see mendOrder()); where their times break the order, until more are. The first picture after
    // opening or a seek is not held: there is no picture before it to place it after.
    const bool holding = !_held.empty() || (_context->codec_type == AVMEDIA_TYPE_VIDEO && _context->has_b_frames > 0 &&
                                            _lastPts != AV_NOPTS_VALUE);
    if (!holding) {
        const int rc = take(frame);
        if (rc >= 0)
            time(frame);
        return rc;
    }
    while (_held.size() < (_held.size() >= kHeldPictures && outOfOrder() ? kMostHeldPictures : kHeldPictures)) {
        FramePtr next = makeFrame();
        if (!next)
            return AVERROR(ENOMEM);
        const int rc = take(next.get());
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
            return rc;
        _held.push_back(std::move(next));
    }
    if (_held.empty())
        return AVERROR_EOF;
    mendOrder();
    av_frame_move_ref(frame, _held.front().get());
    _held.pop_front();
    time(frame);
    return 0;
}

bool Decoder::outOfOrder() const {
    if (_lastPts == AV_NOPTS_VALUE || _held.empty() || _held[0]->pts == AV_NOPTS_VALUE)
        return false;
    const int64_t held = _held[0]->pts;
    for (size_t i = 1; i < _held.size(); ++i)
        if (_held[i]->pts != AV_NOPTS_VALUE && _held[i]->pts <= held)
            return true;
    return false;
}

namespace {
// The most pictures of `times[from..]` that lie after `after`, each after the one before it, and where the first of
// such a run lies (times.size() when none does).
struct Run {
    size_t length = 0;
    size_t first = 0;
};

Run longestRising(const std::vector<int64_t>& times, size_t from, int64_t after) {
    // longest[i]: the most rising pictures from picture i on, picture i first.
    std::vector<size_t> longest(times.size(), 0);
    Run best{0, times.size()};
    for (size_t i = times.size(); i-- > from;) {
        if (times[i] <= after)
            continue;
        longest[i] = 1;
        for (size_t j = i + 1; j < times.size(); ++j)
            if (times[j] > times[i])
                longest[i] = std::max(longest[i], longest[j] + 1);
        if (longest[i] >= best.length)
            best = Run{longest[i], i};
    }
    return best;
}
} // namespace

void Decoder::mendOrder() {
    // In the order pictures are shown each follows the one before; a damaged file's times (Matroska block times
    // moved a fraction of a second, or set onto another picture's time) can break that. The decoder gives the
    // pictures in the order they are shown, so of the pictures held, the most that follow one another lie in their
    // places. Where fewer follow the held picture than follow the picture before it without the held one, the held
    // one was moved later: kept, every picture after it would be timed at or before it and follow it by the stated
    // frame, drifting ever later than its own time. It is timed between the picture before it and the first of those
    // in their places, sharing that span with the pictures held before that one (two moved later in a row). As many
    // either way, where the next picture lies between the picture before and the held one, the two change times, as
    // they are shown; unless the picture after those lies before the held one too, when the held one is timed
    // between its neighbours. A held picture at or before the one before it is left to time(): a program stream's
    // guessed times step back a few pictures and go on from there at the stream's step, and following the picture
    // before by the stated frame is what times those.
    if (_held.size() < kHeldPictures || _lastPts == AV_NOPTS_VALUE || !outOfOrder())
        return;
    std::vector<int64_t> times;
    for (const FramePtr& held : _held) {
        if (held->pts == AV_NOPTS_VALUE)
            return;
        times.push_back(held->pts);
    }
    const int64_t held = times[0];
    if (held <= _lastPts)
        return;
    const Run without = longestRising(times, 1, _lastPts);
    const size_t withHeld = 1 + longestRising(times, 1, held).length;
    if (withHeld > without.length)
        return;
    size_t next = without.first; // the first picture in its place after the held one
    if (withHeld == without.length) {
        if (times[1] <= _lastPts || times[1] >= held)
            return;
        if (times.size() < 3 || times[2] > held) {
            std::swap(_held[0]->pts, _held[1]->pts);
            return;
        }
        next = 1;
    }
    if (next >= times.size())
        return;
    _held[0]->pts = _lastPts + av_rescale(times[next] - _lastPts, 1, static_cast<int64_t>(next) + 1);
}

int Decoder::take(AVFrame* frame) {
    int rc = receive(frame);
    // Started inside a group of pictures (a transport stream cut there, a first key picture damaged or lost), such a
    // decoder gives the pictures before its first key picture predicted from grey: they show nothing of the source.
    // The first of them it may also give before its time and again in its place (an MPEG-4 stream it took for one
    // without B-pictures until their first came), and every picture after would follow it a few pictures late.
    // They are passed over.
    while (rc >= 0 && !_keyGiven && predictedFromNothing(_context.get(), frame)) {
        av_frame_unref(frame);
        rc = receive(frame);
    }
    if (rc < 0)
        return rc;
    _keyGiven = true;
    // A reordering stream's picture keeps its own packet's time where it has one. FFmpeg's best effort turns to the
    // decoding times once more presentation times went back than decoding times did, and the decoding times the
    // demuxer works out from presentation times (in the order they come) give each picture near a damaged time
    // another picture's time.
    const bool ownTime =
        _context->codec_type == AVMEDIA_TYPE_VIDEO && _context->has_b_frames > 0 && frame->pts != AV_NOPTS_VALUE;
    if (!ownTime)
        frame->pts = frame->best_effort_timestamp;
    if (_statedAspect.num > 0)
        frame->sample_aspect_ratio = _statedAspect;
    return rc;
}

void Decoder::time(AVFrame* frame) {
    // A frame the decoder could give no time (the last pictures of a stream that carries none) follows the one
    // before it. So does a picture timed at or before the one before it: pictures come out in the order they are
    // shown, and in a program stream whose packets carry few times the times the demuxer guessed can go back.
    const bool video = _context->codec_type == AVMEDIA_TYPE_VIDEO;
    int64_t length = std::max<int64_t>(frame->pkt_duration, 0);
    if (!video && frame->sample_rate > 0 && _timeBase.num > 0)
        length = av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, _timeBase);
    // Sound timed wholly before the frame before it starts comes after a clock that stepped back (an FLV whose second
    // half is stamped seconds early): it follows the sound before, as it is heard and as the pictures after the step
    // follow theirs. Believed, a range would take the sound of both sides of the step and last longer than its
    // pictures.
    const bool soundStepsBack = !video && frame->pts != AV_NOPTS_VALUE && _lastPts != AV_NOPTS_VALUE && length > 0 &&
                                frame->pts + length <= _lastPts;
    if (frame->pts == AV_NOPTS_VALUE || soundStepsBack ||
        (video && _lastPts != AV_NOPTS_VALUE && frame->pts <= _lastPts && _nextPts > _lastPts))
        frame->pts = _nextPts;
    _lastPts = frame->pts;
    if (frame->pts != AV_NOPTS_VALUE)
        _nextPts = frame->pts + (video ? std::max<int64_t>(frame->pkt_duration, 0) : length);
}

void Decoder::reset() {
    _held.clear();
    _nextPts = AV_NOPTS_VALUE;
    _lastPts = AV_NOPTS_VALUE;
    _draining = false;
    _keyGiven = false;
    if (_context)
        avcodec_flush_buffers(_context.get());
}

} // namespace mediacore
