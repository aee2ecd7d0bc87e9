#include "Muxer.h"

#include "CodecCatalog.h"
#include "CopiedCodecTag.h"
#include "ProgramStreamPictures.h"
#include "base/EngineLog.h"
#include "base/FileAccess.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>

namespace mediacore {

namespace {
// First packets held at most, should a stream never reach the video's start.
constexpr size_t kMostHeld = 1024;
// The packets an Ogg sound stream's first page holds (see endFirstSoundPages): Vorbis gives nothing for its first
// packet, so the page ends with a packet that is heard, whose end the page's granule position states.
constexpr int kFirstPagePackets = 2;
} // namespace

int Muxer::interrupted(void* flag) {
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

int Muxer::open(const std::string& path, const AVOutputFormat* format, const std::atomic<bool>* stop) {
    _path = path;
    _format = format;
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, format, nullptr, path.c_str());
    if (rc < 0 || !raw)
        return EngineLog::failure("create output", rc < 0 ? rc : AVERROR(ENOMEM), path);
    _context.reset(raw);
    if (stop) {
        raw->interrupt_callback.callback = &Muxer::interrupted;
        raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
    }
    if (!(format->flags & AVFMT_NOFILE)) {
        rc = FileAccess::openOutput(&raw->pb, path, &raw->interrupt_callback);
        if (rc < 0)
            return EngineLog::failure("open output file", rc, path);
    }
    return 0;
}

int Muxer::addStream(const AVCodecContext* encoder, unsigned sourceTag) {
    AVStream* stream = avformat_new_stream(_context.get(), nullptr);
    if (!stream)
        return EngineLog::failure("add output stream", AVERROR(ENOMEM));
    int rc = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (rc < 0)
        return EngineLog::failure("add output stream", rc);
    stream->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        stream->avg_frame_rate = encoder->framerate;
        stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
        keepHvc1Tag(sourceTag, stream->codecpar);
    }
    return stream->index;
}

int Muxer::stateHdr(int streamIndex, const PictureForm& form) {
    AVStream* stream = _context->streams[streamIndex];
    if (form.mastering) {
        uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, sizeof *form.mastering);
        if (!data)
            return EngineLog::failure("state mastering display", AVERROR(ENOMEM));
        std::memcpy(data, &*form.mastering, sizeof *form.mastering);
    }
    if (form.lightLevel) {
        uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, sizeof *form.lightLevel);
        if (!data)
            return EngineLog::failure("state light level", AVERROR(ENOMEM));
        std::memcpy(data, &*form.lightLevel, sizeof *form.lightLevel);
    }
    return 0;
}

int Muxer::addCopiedStream(const AVStream* source) {
    // A program stream holds H.264 as a stream of start codes; the MP4 form (its parameter sets in a record, each
    // unit after its length) would be written as it is and decode as nothing.
    const AVCodecParameters* in = source->codecpar;
    if (in->codec_id == AV_CODEC_ID_H264 && in->extradata_size > 0 && in->extradata[0] == 1 &&
        CodecCatalog::kind(_format) == "mpeg")
        return EngineLog::failure("add output stream", AVERROR(EINVAL),
                                  "h264 in the MP4 form cannot be copied into " + std::string(_format->name));
    AVStream* stream = avformat_new_stream(_context.get(), nullptr);
    if (!stream)
        return EngineLog::failure("add output stream", AVERROR(ENOMEM));
    int rc = avcodec_parameters_copy(stream->codecpar, source->codecpar);
    if (rc < 0)
        return EngineLog::failure("add output stream", rc);
    stream->codecpar->codec_tag = CopiedCodecTag::of(source->codecpar, _format);
    // A block size carried over from the source makes AVI store AC-3 and MP3 as fixed-size blocks, and readers
    // then give every packet the same time: those frames are told apart by their own headers.
    AVCodecParameters* par = stream->codecpar;
    if (par->codec_id == AV_CODEC_ID_AC3 ||
        (par->codec_id == AV_CODEC_ID_MP3 &&
         (par->block_align == 1 || par->block_align == 576 || par->block_align == 1152)))
        par->block_align = 0;
    stream->time_base = source->time_base;
    stream->avg_frame_rate = source->avg_frame_rate;
    // The pixel aspect the container states, else the codec's: the muxer refuses a stream whose two differ (H.263
    // CIF says 12:11 in its header where its .3gp file says 1:1).
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        const AVRational aspect =
            source->sample_aspect_ratio.num > 0 ? source->sample_aspect_ratio : par->sample_aspect_ratio;
        stream->sample_aspect_ratio = aspect;
        par->sample_aspect_ratio = aspect;
    }
    keepPlainH264Tag(par);
    keepHvc1Tag(source->codecpar->codec_tag, par);
    if (int rc = storeUncompressedInMatroska(par); rc < 0)
        return rc;
    if (par->codec_id == AV_CODEC_ID_FLAC && std::strcmp(_format->name, "flac") == 0 && par->sample_rate > 0)
        _copiedFlac = stream->index;
    _setUpInBand.resize(stream->index + 1, false);
    _setUpInBand[stream->index] = takesSetUpInBand(par);
    return stream->index;
}

bool Muxer::takesSetUpInBand(const AVCodecParameters* par) const {
    // AVI keeps the set-up in its stream header; containers with a global header keep it in theirs.
    return par->codec_id == AV_CODEC_ID_MPEG4 && par->extradata_size > 0 && !needsGlobalHeader() &&
           std::strcmp(_format->name, "avi") != 0;
}

int Muxer::putSetUpInBand(AVPacket* packet) const {
    const AVCodecParameters* par = _context->streams[packet->stream_index]->codecpar;
    // A packet that starts with its own set-up (a visual object sequence, visual object or object layer start
    // code) keeps it as it is: an encoder writing without a global header puts it there.
    const uint8_t* data = packet->data;
    if (!(packet->flags & AV_PKT_FLAG_KEY) || (packet->size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 &&
                                               (data[3] == 0xb0 || data[3] == 0xb5 || data[3] <= 0x2f)))
        return 0;
    const size_t size = size_t(par->extradata_size) + size_t(packet->size);
    AVBufferRef* buffer = av_buffer_alloc(size + AV_INPUT_BUFFER_PADDING_SIZE);
    if (!buffer)
        return EngineLog::failure("write packet", AVERROR(ENOMEM), _path);
    std::memcpy(buffer->data, par->extradata, size_t(par->extradata_size));
    if (packet->size > 0)
        std::memcpy(buffer->data + par->extradata_size, packet->data, size_t(packet->size));
    std::memset(buffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_buffer_unref(&packet->buf);
    packet->buf = buffer;
    packet->data = buffer->data;
    packet->size = static_cast<int>(size);
    return 0;
}

// HEVC tagged hvc1 (its parameter sets in the sample entry) plays on players that refuse the muxer's default, hev1:
// a copy, or pictures encoded in a source's place, keep the source's tag where the output's container knows it for
// HEVC.
void Muxer::keepHvc1Tag(unsigned sourceTag, AVCodecParameters* par) const {
    const unsigned hvc1 = MKTAG('h', 'v', 'c', '1');
    if (par->codec_id != AV_CODEC_ID_HEVC || sourceTag != hvc1 || !_format->codec_tag)
        return;
    if (av_codec_get_id(_format->codec_tag, hvc1) == AV_CODEC_ID_HEVC)
        par->codec_tag = hvc1;
}

// QuickTime's muxer tags H.264 of the AVC-Intra shapes (1280x720 or 1920x1080 4:2:2 10-bit, 960x720 or 1440x1080
// 4:2:0 10-bit, at their rates) as AVC-Intra and then leaves out its parameter set record: readers of the file
// cannot decode a picture. A stream that is not AVC-Intra keeps the plain H.264 tag, which the muxer takes as given
// only from a writer that allows unofficial choices.
void Muxer::keepPlainH264Tag(AVCodecParameters* par) {
    const bool intra = par->profile != FF_PROFILE_UNKNOWN && (par->profile & FF_PROFILE_H264_INTRA);
    if (par->codec_id != AV_CODEC_ID_H264 || intra || std::strcmp(_format->name, "mov") != 0)
        return;
    par->codec_tag = MKTAG('a', 'v', 'c', '1');
    _context->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
}

// Matroska stores uncompressed pictures as its own uncompressed video, which names their layout by an AVI four-letter
// code: 4:2:2, 4:2:0 and grey ones have one. RGB ones have none there (AVI calls them by bit count alone), and its
// writer refuses them at the header unless told to store them in their AVI form (a bitmap header), which readers of
// Matroska read as AVI's. A palette Matroska keeps nowhere: such pictures are refused before anything is written.
int Muxer::storeUncompressedInMatroska(AVCodecParameters* par) {
    if (par->codec_id != AV_CODEC_ID_RAWVIDEO || CodecCatalog::kind(_format) != "matroska")
        return 0;
    const auto format = static_cast<AVPixelFormat>(par->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const std::string name = descriptor ? descriptor->name : "unknown";
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_PAL))
        return EngineLog::failure("add output stream", AVERROR(EINVAL),
                                  "uncompressed " + name + " pictures cannot be stored in Matroska, which keeps no " +
                                      (descriptor ? "palette" : "pixel layout") + ": " + _path);
    if (!par->codec_tag) {
        const unsigned code = avcodec_pix_fmt_to_codec_tag(format);
        if (code && _format->codec_tag && av_codec_get_id(_format->codec_tag, code) == AV_CODEC_ID_RAWVIDEO)
            par->codec_tag = code;
    }
    if (par->codec_tag)
        return 0;
    // AVI's bitmap form without a code: BGR in 24 or 32 bits, 15-bit RGB.
    const bool bitmap =
        (format == AV_PIX_FMT_BGR24 && par->bits_per_coded_sample == 24) ||
        ((format == AV_PIX_FMT_BGRA || format == AV_PIX_FMT_BGR0) && par->bits_per_coded_sample == 32) ||
        (format == AV_PIX_FMT_RGB555LE && par->bits_per_coded_sample == 16);
    if (!bitmap)
        return EngineLog::failure("add output stream", AVERROR(EINVAL),
                                  "uncompressed " + name + " pictures have no layout Matroska can name: " + _path);
    const int rc = av_opt_set_int(_context->priv_data, "allow_raw_vfw", 1, 0);
    return rc < 0 ? EngineLog::failure("add output stream", rc, "uncompressed " + name + " pictures in Matroska") : 0;
}

int Muxer::writeHeader() {
    int rc = avformat_write_header(_context.get(), nullptr);
    if (rc < 0)
        return EngineLog::failure("write header", rc, _path);
    _alignStarts = !keepsPresentationTimes();
    const unsigned count = _context->nb_streams;
    _leads.assign(count, {});
    for (unsigned i = 0; i < count; ++i)
        _leads[i].video = _context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    _offsets.assign(count, INT64_MIN);
    _lastDts.assign(count, INT64_MIN);
    _padded.assign(count, false);
    for (unsigned i = 0; i < count; ++i)
        _padded[i] = ProgramStreamPictures::padded(_context.get(), _context->streams[i]);
    _picturesFromZero = -1;
    if (std::strcmp(_format->name, "ogg") == 0 || std::strcmp(_format->name, "ogv") == 0)
        for (unsigned i = 0; i < count && _picturesFromZero < 0; ++i)
            if (_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                _picturesFromZero = static_cast<int>(i);
    _firstPagePackets.assign(count, -1);
    if (CodecCatalog::kind(_format) == "ogg")
        for (unsigned i = 0; i < count; ++i)
            if (_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                _firstPagePackets[i] = 0;
    return 0;
}

int Muxer::write(AVPacket* packet, int streamIndex, AVRational packetTimeBase) {
    packet->stream_index = streamIndex;
    av_packet_rescale_ts(packet, packetTimeBase, _context->streams[streamIndex]->time_base);
    packet->pos = -1;
    dropRepeatedParameters(packet);
    if (static_cast<size_t>(streamIndex) < _setUpInBand.size() && _setUpInBand[streamIndex])
        if (int rc = putSetUpInBand(packet); rc < 0)
            return rc;
    if (static_cast<size_t>(streamIndex) < _padded.size() && _padded[streamIndex])
        if (int rc = ProgramStreamPictures::pad(_context.get(), packet); rc < 0)
            return rc;
    if (_alignStarts && !_released)
        return hold(packet);
    return pass(packet);
}

// A demuxer that finds a stream's parameters in the stream (FLV's sequence headers) hands them on again with the
// packet after them once it has read them before, as after a seek back to the start. Matroska's writer takes them
// as new and writes the sound's rates again over a space its header did not keep for them: the track's elements run
// past their end and readers lose the tracks. Parameters the header already holds tell the writer nothing.
void Muxer::dropRepeatedParameters(AVPacket* packet) const {
    const AVCodecParameters* par = _context->streams[packet->stream_index]->codecpar;
    for (int i = 0; i < packet->side_data_elems; ++i) {
        AVPacketSideData& side = packet->side_data[i];
        if (side.type != AV_PKT_DATA_NEW_EXTRADATA || side.size != size_t(par->extradata_size) ||
            std::memcmp(side.data, par->extradata, side.size) != 0)
            continue;
        av_freep(&side.data);
        std::copy(packet->side_data + i + 1, packet->side_data + packet->side_data_elems, packet->side_data + i);
        --packet->side_data_elems;
        return;
    }
}

int Muxer::hold(AVPacket* packet) {
    const AVRational base = _context->streams[packet->stream_index]->time_base;
    const int64_t start = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (start != AV_NOPTS_VALUE)
        _leads[packet->stream_index].packets.push_back(
            {av_rescale_q(start, base, AV_TIME_BASE_Q),
             av_rescale_q(std::max<int64_t>(packet->duration, 0), base, AV_TIME_BASE_Q)});
    PacketPtr held = makePacket();
    if (!held)
        return EngineLog::failure("write packet", AVERROR(ENOMEM), _path);
    av_packet_move_ref(held.get(), packet);
    _held.push_back(std::move(held));
    if (StreamStartAlignment::decidable(_leads) || _held.size() >= kMostHeld)
        return release();
    return 0;
}

int Muxer::release() {
    _released = true;
    // The video keeps its place after sound that leads it (an AVI source's B-picture delay, video that starts late):
    // it waits the whole frames of the lead behind empty chunks, and the sound before them is left out.
    int64_t waitsUs = 0;
    for (size_t i = 0; i < _leads.size(); ++i)
        if (_leads[i].video && !_leads[i].packets.empty()) {
            const AVRational base = _context->streams[i]->time_base;
            _waitingVideo = static_cast<int>(i);
            _videoWaitTicks =
                av_rescale_q_rnd(StreamStartAlignment::soundLeadUs(_leads), AV_TIME_BASE_Q, base, AV_ROUND_DOWN);
            waitsUs = av_rescale_q(_videoWaitTicks, base, AV_TIME_BASE_Q);
            _videoStartUs = _leads[i].packets.front().startUs - waitsUs;
            break;
        }
    std::vector<size_t> leftOut = StreamStartAlignment::leftOut(_leads, waitsUs);
    int rc = 0;
    for (PacketPtr& held : _held) {
        const int stream = held->stream_index;
        const bool timed = held->dts != AV_NOPTS_VALUE || held->pts != AV_NOPTS_VALUE;
        if (timed && leftOut[stream] > 0) {
            --leftOut[stream];
            continue;
        }
        if (rc == 0)
            rc = pass(held.get());
    }
    _held.clear();
    _leads.clear();
    return rc;
}

int Muxer::pass(AVPacket* packet) {
    if (_alignStarts) {
        const AVStream* stream = _context->streams[packet->stream_index];
        int64_t& offset = _offsets[packet->stream_index];
        const int64_t start = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (offset == INT64_MIN && start != AV_NOPTS_VALUE) {
            // A stream that begins only now: its sound before the video's start would play late as well.
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO && _videoStartUs != INT64_MIN &&
                av_rescale_q(start + std::max<int64_t>(packet->duration, 0) / 2, stream->time_base, AV_TIME_BASE_Q) <
                    _videoStartUs) {
                av_packet_unref(packet);
                return 0;
            }
            offset = start;
            if (packet->stream_index == _waitingVideo && _videoWaitTicks > 0) {
                offset -= _videoWaitTicks;
                if (int rc = writeEmptyFrames(_waitingVideo, _videoWaitTicks); rc < 0)
                    return rc;
            }
        }
        if (offset != INT64_MIN) {
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts -= offset;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts -= offset;
        }
    }
    if (packet->stream_index == _copiedFlac && packet->duration > 0) {
        const AVStream* stream = _context->streams[_copiedFlac];
        _flacSamples += av_rescale_q(packet->duration, stream->time_base, AVRational{1, stream->codecpar->sample_rate});
    }
    if (packet->stream_index == _picturesFromZero)
        liftPicturesBeforeZero(*packet);
    if (packet->dts != AV_NOPTS_VALUE && static_cast<size_t>(packet->stream_index) < _lastDts.size())
        _lastDts[packet->stream_index] = std::max(_lastDts[packet->stream_index], packet->dts);
    // A picture written only to be decoded, with no length of its own (RangeCopy::keptAtEnd), keeps that length:
    // the writer would give a packet without one a picture's length at the stream's rate, and an MP4's edit list,
    // which ends with the latest picture's end, would then show it.
    AVStream* stream = _context->streams[packet->stream_index];
    const AVRational rate = stream->avg_frame_rate;
    if ((packet->flags & AV_PKT_FLAG_DISCARD) && packet->duration == 0)
        stream->avg_frame_rate = AVRational{0, 1};
    const int index = packet->stream_index;
    int rc = av_interleaved_write_frame(_context.get(), packet);
    stream->avg_frame_rate = rate;
    if (rc >= 0 && static_cast<size_t>(index) < _firstPagePackets.size() && _firstPagePackets[index] >= 0)
        ++_firstPagePackets[index];
    if (rc >= 0)
        rc = endFirstSoundPages();
    // A writer refuses a packet that is not what its stream states with -1, EPERM as an error code, while the file
    // itself was written without fault (MXF's: a DNxHD picture shorter than the stream's fixed picture size, one cut
    // short in a damaged source): the source is damaged, not the folder's permissions.
    if (rc == AVERROR(EPERM) && !(_context->pb && _context->pb->error < 0))
        return EngineLog::failure("write packet", AVERROR_INVALIDDATA, "the writer refused a damaged packet: " + _path);
    if (rc < 0)
        return EngineLog::failure("write packet", rc, _path);
    return 0;
}

int Muxer::endFirstSoundPages() {
    // Not before the first picture, whose time can move every stream (liftPicturesBeforeZero): the packets written
    // out here would not move with them.
    if (_picturesFromZero >= 0)
        return 0;
    bool due = false;
    for (int& packets : _firstPagePackets)
        if (packets >= kFirstPagePackets) {
            packets = -1;
            due = true;
        }
    if (!due)
        return 0;
    // The interleaver's packets go to the writer, which then closes the pages it has open.
    int rc = av_interleaved_write_frame(_context.get(), nullptr);
    if (rc >= 0)
        rc = av_write_frame(_context.get(), nullptr);
    return rc < 0 ? EngineLog::failure("write packet", rc, _path) : 0;
}

void Muxer::liftPicturesBeforeZero(const AVPacket& first) {
    _picturesFromZero = -1;
    const AVRational base = _context->streams[first.stream_index]->time_base;
    int64_t start = first.pts != AV_NOPTS_VALUE ? first.pts : first.dts;
    if (first.dts != AV_NOPTS_VALUE)
        start = std::min(start, first.dts);
    // The interleaver writes nothing before every stream has handed it a packet, and the offset moves each packet
    // as it is written: the sound handed on before the first picture moves with it.
    if (start != AV_NOPTS_VALUE && start < 0)
        _context->output_ts_offset = av_rescale_q_rnd(-start, base, AV_TIME_BASE_Q, AV_ROUND_UP);
}

int Muxer::writeEmptyFrames(int streamIndex, int64_t count) {
    // AVI's writer fills a gap between pictures with empty chunks, but not one before the first picture.
    for (int64_t tick = 0; tick < count; ++tick) {
        PacketPtr empty = makePacket();
        if (!empty)
            return EngineLog::failure("write packet", AVERROR(ENOMEM), _path);
        empty->stream_index = streamIndex;
        empty->pts = empty->dts = tick;
        empty->duration = 1;
        if (int rc = av_interleaved_write_frame(_context.get(), empty.get()); rc < 0)
            return EngineLog::failure("write packet", rc, _path);
    }
    return 0;
}

int Muxer::lastUntil(int streamIndex, int64_t endTicks, AVRational timeBase) {
    if (keepsPresentationTimes() || static_cast<size_t>(streamIndex) >= _lastDts.size())
        return 0;
    if (_alignStarts && !_released)
        if (int rc = release(); rc < 0)
            return rc;
    const int64_t offset = _offsets[streamIndex];
    const int64_t last = _lastDts[streamIndex];
    if (offset == INT64_MIN || last == INT64_MIN)
        return 0;
    // The writer fills the ticks between its last chunk and an empty one with empty chunks too.
    const int64_t end = av_rescale_q(endTicks, timeBase, _context->streams[streamIndex]->time_base) - offset;
    if (end - 1 <= last)
        return 0;
    PacketPtr empty = makePacket();
    if (!empty)
        return EngineLog::failure("write packet", AVERROR(ENOMEM), _path);
    empty->stream_index = streamIndex;
    empty->pts = empty->dts = end - 1;
    empty->duration = 1;
    _lastDts[streamIndex] = end - 1;
    if (int rc = av_interleaved_write_frame(_context.get(), empty.get()); rc < 0)
        return EngineLog::failure("write packet", rc, _path);
    return 0;
}

int Muxer::restateFlacLength() {
    // The FLAC writer puts the stream's STREAMINFO (34 bytes) right after "fLaC" and the block's own 4-byte header,
    // and rewrites it at the end only with what an encoder hands on. Its sample count is 36 bits from byte 13; the
    // source's MD5 of the samples is not this file's, and 0 there means none was taken.
    constexpr int kInfoAt = 8, kInfoSize = 34;
    const AVCodecParameters* par = _context->streams[_copiedFlac]->codecpar;
    AVIOContext* pb = _context->pb;
    if (!pb || !(pb->seekable & AVIO_SEEKABLE_NORMAL) || par->extradata_size < kInfoSize ||
        std::memcmp(par->extradata, "fLaC", 4) == 0)
        return 0;
    uint8_t info[kInfoSize];
    std::memcpy(info, par->extradata, kInfoSize);
    const int64_t stated = (int64_t(info[13] & 0x0f) << 32) | (int64_t(info[14]) << 24) | (int64_t(info[15]) << 16) |
                           (int64_t(info[16]) << 8) | int64_t(info[17]);
    if (stated == _flacSamples || _flacSamples <= 0 || _flacSamples >= (int64_t(1) << 36))
        return 0;
    info[13] = static_cast<uint8_t>((info[13] & 0xf0) | ((_flacSamples >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        info[14 + i] = static_cast<uint8_t>((_flacSamples >> (24 - 8 * i)) & 0xff);
    std::memset(info + 18, 0, 16);
    const int64_t end = avio_tell(pb);
    int64_t rc = avio_seek(pb, kInfoAt, SEEK_SET);
    if (rc >= 0) {
        avio_write(pb, info, kInfoSize);
        rc = avio_seek(pb, end, SEEK_SET);
    }
    if (rc >= 0)
        rc = pb->error;
    return rc < 0 ? EngineLog::failure("restate the FLAC length", static_cast<int>(rc), _path) : 0;
}

int Muxer::finish() {
    if (_alignStarts && !_released) {
        int rc = release();
        if (rc < 0)
            return rc;
    }
    int rc = av_write_trailer(_context.get());
    if (rc < 0)
        return EngineLog::failure("write trailer", rc, _path);
    if (_copiedFlac >= 0 && (rc = restateFlacLength()) < 0)
        return rc;
    if (_context->pb && !(_format->flags & AVFMT_NOFILE)) {
        rc = avio_closep(&_context->pb);
        if (rc < 0)
            return EngineLog::failure("close output file", rc, _path);
    }
    return 0;
}

int64_t Muxer::bytesWritten() const {
    return _context && _context->pb ? avio_tell(_context->pb) : 0;
}

int64_t Muxer::packetBytes(int streamIndex, int64_t bytes) const {
    const bool padded = streamIndex >= 0 && static_cast<size_t>(streamIndex) < _padded.size() && _padded[streamIndex];
    return padded ? ProgramStreamPictures::paddedBytes(_context.get(), bytes) : bytes;
}

} // namespace mediacore
