#include "Demuxer.h"

// The demuxer's opening: probing the file, believing or measuring its duration and frame rates, and what its
// streams are. Seeking and reading packets are in DemuxerReading.cpp.

#include "StreamRecords.h"
#include "base/EngineLog.h"
#include "base/FileAccess.h"
#include "read/mends/AviStreamHeaders.h"
#include "read/mends/CinepakKeyFrames.h"
#include "read/mends/LacedSoundBlocks.h"
#include "read/mends/MovedFirstPackets.h"
#include "read/mends/Mp4ReadablePictures.h"
#include "read/mends/Mp4TrackClocks.h"
#include "read/mends/MxfEditRates.h"
#include "read/mends/OggPages.h"
#include "read/mends/SoundClocks.h"
#include "read/mends/SteppedBackEnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mediacore {

namespace {
bool usable(const AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_id == AV_CODEC_ID_NONE)
        return false;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO)
        return !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && par->width > 0 && par->height > 0;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO)
        return par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
    return false;
}

// A sound header that states what no recording holds: no channels, more than any layout names, fewer than 1000
// samples a second (at 1 Hz a second of PCM plays for 12 hours, and a conversion writes without end), more than
// 768 kHz (a DSD stream counts bytes of 8 samples; at 1 GHz a second of PCM plays for 8 µs, and the silence that
// keeps the rest in step grows to gigabytes), or PCM whose block is not one sample of each channel.
bool soundHeaderDamaged(const AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO || par->codec_id == AV_CODEC_ID_NONE)
        return false;
    const int channels = par->ch_layout.nb_channels;
    const bool dsd = par->codec_id >= AV_CODEC_ID_DSD_LSBF && par->codec_id <= AV_CODEC_ID_DSD_MSBF_PLANAR;
    if (channels < 1 || channels > 64 || par->sample_rate < 1000 || par->sample_rate > (dsd ? 8 : 1) * 768'000)
        return true;
    const bool pcm = par->codec_id >= AV_CODEC_ID_PCM_S16LE && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    const int bits = av_get_bits_per_sample(par->codec_id);
    return pcm && bits > 0 && par->block_align > 0 && par->block_align != channels * bits / 8;
}
} // namespace

int Demuxer::interrupted(void* self) {
    const std::atomic<bool>* stop = static_cast<const Demuxer*>(self)->_stop.load();
    return stop && stop->load(std::memory_order_relaxed) ? 1 : 0;
}

int Demuxer::open(const std::string& path, const std::atomic<bool>* stop) {
    _measuredRates.clear();
    _timelineJumps.clear();
    _wavPackBlocks.forget();
    int rc = openContext(path, stop);
    if (rc >= 0)
        rc = findStalledStreams();
    if (rc >= 0)
        rc = findUntimedPictures();
    if (rc >= 0)
        rc = measureFrameRates();
    return rc < 0 ? rc : measureWhereUnbelievable();
}

int Demuxer::openHeader(const std::string& path) {
    _measuredRates.clear();
    _timelineJumps.clear();
    _wavPackBlocks.forget();
    int rc = openContext(path, nullptr, false);
    if (rc >= 0)
        rc = findStalledStreams();
    if (rc >= 0)
        rc = findUntimedPictures();
    return rc < 0 ? rc : measureWhereUnbelievable();
}

int Demuxer::measureWhereUnbelievable() {
    _measuredUs = 0;
    // A duration the file cannot hold (fewer than 100 bytes a second: a 2 s clip claiming years) or none at all
    // is measured instead, where the file is small enough to read through quickly. So is a Matroska header's
    // that the file's last packets end far before: it states the latest time written, so one damaged timestamp (a
    // picture a day ahead of the rest) makes it. An MP4 header's does the same where it is far past the end of
    // every track's samples: then its last packets tell too.
    const int64_t declared = durationUs();
    const int64_t size = _context->pb ? avio_size(_context->pb) : -1;
    const std::string format = _context->iformat && _context->iformat->name ? _context->iformat->name : "";
    bool absurd = (declared > 0 && size > 0 && size * AV_TIME_BASE / declared < 100) || fragmentsOutlastDuration();
    const bool statesLatest = format.rfind("matroska,", 0) == 0 ||
                              (format.rfind("mov,", 0) == 0 && declared - tracksEndUs() > kForwardJumpUs);
    if (!absurd && statesLatest && declared > kForwardJumpUs && size > 0 && size <= kMeasurableBytes) {
        const int64_t tail = tailEndUs(declared);
        absurd = tail >= 0 && declared - tail > kForwardJumpUs;
        if (int rc = rewind(); rc < 0)
            return rc;
    }
    if (!absurd && _discontinuous && declared > kForwardJumpUs && size > 0 && size <= kMeasurableBytes)
        absurd = outlastsItsBytes(declared, size);
    // A chained Ogg file's stated length is its last link's: it is measured whatever its size, or a job would end
    // with its first link. FFmpeg estimates a program stream's length from the last times it finds, which leave out
    // pictures that carry none: one of untimed key pictures is measured too, as is an Ogg file whose stalled
    // granules state no length (the reader made 3.10 s of a 4 s file whose sound's first page came before its
    // pictures').
    const bool stalledOgg = format == "ogg" && _stalled.any();
    if ((absurd || declared <= 0 || _chained || _untimedPictures || stalledOgg) && size > 0 &&
        (size <= kMeasurableBytes || _chained)) {
        _timelineJumps.clear();
        _jumpsOfStream = _discontinuous ? av_find_default_stream_index(_context.get()) : -1;
        const int64_t measured = measureContentEndUs();
        _jumpsOfStream = -1;
        if (measured < 0)
            return static_cast<int>(measured);
        if (int rc = rewind(); rc < 0)
            return rc;
        _measuredUs = measured > 0 ? measured : 0;
        if (absurd && _measuredUs <= 0)
            _measuredUs = 1; // nothing readable: certainly not what the header says
    }
    return 0;
}

bool Demuxer::outlastsItsBytes(int64_t declaredUs, int64_t size) {
    const int leader = av_find_default_stream_index(_context.get());
    PacketPtr packet = makePacket();
    if (leader < 0 || !packet)
        return false;
    const AVRational timeBase = _context->streams[leader]->time_base;
    int64_t firstPos = -1, firstUs = 0, lastPos = -1, lastUs = 0;
    bool jumped = false;
    _atStart = false;
    for (int n = 0; n < kRatePackets && !jumped && av_read_frame(_context.get(), packet.get()) >= 0; ++n) {
        if (packet->stream_index == leader && packet->pos >= 0 && packet->dts != AV_NOPTS_VALUE) {
            const int64_t us = av_rescale_q(packet->dts, timeBase, AV_TIME_BASE_Q);
            if (firstPos < 0) {
                firstPos = packet->pos;
                firstUs = us;
            }
            jumped = lastPos >= 0 && std::llabs(us - lastUs) > kForwardJumpUs;
            lastPos = packet->pos;
            lastUs = us;
        }
        av_packet_unref(packet.get());
        if (lastUs - firstUs > kRateSpanUs)
            break;
    }
    if (rewind() < 0)
        return false;
    if (jumped)
        return true;
    // A rate read over less than a second, or over no bytes, tells nothing; a file whose start is written four times
    // as densely as the rest is none a clock's jump made.
    if (lastUs - firstUs < AV_TIME_BASE || lastPos <= firstPos)
        return false;
    const int64_t bytesLastUs = size * (lastUs - firstUs) / (lastPos - firstPos);
    return declaredUs > 4 * bytesLastUs + kForwardJumpUs;
}

int64_t Demuxer::jumpedBeforeUs(int64_t timeUs) const {
    int64_t jumped = 0;
    for (const TimelineJump& jump : _timelineJumps)
        if (jump.atUs <= timeUs)
            jumped += jump.jumpUs;
    return jumped;
}

int Demuxer::findUntimedPictures() {
    _untimedPictures = false;
    _untimedKeys.reset();
    if (!_discontinuous || !PictureOutputTimes::mayLeavePicturesUntimed(*_context))
        return 0;
    _atStart = false;
    const int rc = PictureOutputTimes::leavesPicturesUntimed(*_context);
    if (rc == AVERROR_EXIT)
        return rc;
    if (rc > 0) {
        _untimedPictures = true;
        EngineLog::note(_path + ": pictures without a time of their own; a seek reads from the file's start");
    }
    return rewind();
}

int Demuxer::findStalledStreams() {
    const std::string_view format = _context->iformat && _context->iformat->name ? _context->iformat->name : "";
    _stalled.reset(_context->nb_streams);
    if (format.starts_with("mov,")) {
        if (_stalled.decideFromIndex(*_context))
            EngineLog::note(
                _path +
                ": a track's sample steps stand still or run far past its length; its samples are timed by their rate");
        _stalled.settleRates(*_context);
        setOrigin();
        return 0;
    }
    if (format != "flv" && format != "ogg") {
        setOrigin();
        return 0;
    }
    PacketPtr packet = makePacket();
    if (!packet)
        return EngineLog::failure("read timestamps", AVERROR(ENOMEM), _path);
    // The times as the file states them, before read() takes out their jumps (an Ogg page's pictures timed back
    // from its granule of 0 step back at every page, which read() would take for a clock reset each time).
    _atStart = false;
    int rc = 0;
    for (int n = 0; n < 4 * StalledClock::kWatchedPackets && (rc = av_read_frame(_context.get(), packet.get())) >= 0;
         ++n) {
        _stalled.watch(*packet);
        av_packet_unref(packet.get());
    }
    if (rc == AVERROR_EXIT)
        return rc;
    if (format == "ogg") {
        // The reader numbers an Ogg file's streams in the order their first pages come.
        const std::vector<bool> untimed = OggPages::untimedStreams(_path);
        if (untimed.size() == _context->nb_streams)
            for (size_t i = 0; i < untimed.size(); ++i)
                if (untimed[i])
                    _stalled.untimed(static_cast<int>(i));
    }
    if (_stalled.decide(*_context))
        EngineLog::note(_path + ": a stream's timestamps stand still; it is timed by its rate");
    _stalled.settleRates(*_context);
    setOrigin();
    return rewind();
}

void Demuxer::setOrigin() {
    // Stalled streams are counted from 0, wherever the file's damaged times said it starts.
    const int64_t start = _context->start_time;
    _originUs = start != AV_NOPTS_VALUE && !_stalled.any() ? start : 0;
}

bool Demuxer::fragmentsOutlastDuration() const {
    const AVFormatContext* c = _context.get();
    const int64_t declared = durationUs();
    const int64_t size = c->pb ? avio_size(c->pb) : -1;
    if (!c->iformat || !c->iformat->name || std::string_view(c->iformat->name).rfind("mov,", 0) != 0 || declared <= 0 ||
        size <= 0)
        return false;
    // A fragmented MP4 (its header lists no samples) states its length in its segment index; one whose durations
    // say 0 leaves the first fragment's, the only one indexed when the file is opened. A length that barely covers
    // that fragment, in a file more than twice its bytes, is not the file's.
    int64_t indexedUs = 0, indexedBytes = 0;
    const std::vector<bool> counted = countedStreams();
    for (unsigned i = 0; i < c->nb_streams; ++i) {
        const AVStream* s = c->streams[i];
        const int count = avformat_index_get_entries_count(s);
        if (!counted[i])
            continue;
        if (s->nb_frames > 0 || count < 1)
            return false;
        const AVIndexEntry* last = avformat_index_get_entry(c->streams[i], count - 1);
        indexedUs = std::max(indexedUs, toMicroseconds(static_cast<int>(i), last->timestamp));
        indexedBytes = std::max(indexedBytes, last->pos + last->size);
    }
    return indexedUs > 0 && declared < indexedUs * 3 / 2 && size > 2 * indexedBytes;
}

int Demuxer::measureFrameRates() {
    // FFmpeg averages a stream's rate from its packets' durations; Matroska blocks without one (pictures of
    // irregular steps, as a browser or a screen recorder writes them) leave it unknown, and the only rate left is
    // the time base's tick: 1000 a second. An encoder told that rate gives each picture a thousandth of a second's
    // bits. The pictures' own timestamps tell the average.
    const unsigned count = _context->nb_streams;
    std::vector<bool> wanted(count, false);
    bool any = false;
    for (int index : videoStreams()) {
        const AVRational average = _context->streams[index]->avg_frame_rate;
        if (average.num <= 0 || average.den <= 0)
            wanted[index] = any = true;
    }
    if (!any)
        return 0;
    std::vector<int64_t> first(count, INT64_MAX), last(count, INT64_MIN), pictures(count, 0);
    PacketPtr packet = makePacket();
    if (!packet)
        return EngineLog::failure("measure frame rate", AVERROR(ENOMEM), _path);
    int rc = 0;
    for (int n = 0; n < kRatePackets && (rc = read(packet.get())) >= 0; ++n) {
        const int index = packet->stream_index;
        if (index < static_cast<int>(count) && wanted[index] && packet->pts != AV_NOPTS_VALUE &&
            !(packet->flags & AV_PKT_FLAG_CORRUPT)) {
            first[index] = std::min(first[index], packet->pts);
            last[index] = std::max(last[index], packet->pts);
            ++pictures[index];
            if (toMicroseconds(index, last[index]) - toMicroseconds(index, first[index]) > kRateSpanUs)
                break;
        }
        av_packet_unref(packet.get());
    }
    if (rc == AVERROR_EXIT)
        return rc;
    // A read that fails here fails the same way when the file is read for real; the rates stay as FFmpeg left them.
    _measuredRates.assign(count, AVRational{0, 1});
    for (unsigned i = 0; i < count; ++i) {
        if (!wanted[i] || pictures[i] < 3 || last[i] <= first[i])
            continue;
        const AVRational base = _context->streams[i]->time_base;
        AVRational rate{0, 1};
        av_reduce(&rate.num, &rate.den, (pictures[i] - 1) * static_cast<int64_t>(base.den),
                  (last[i] - first[i]) * static_cast<int64_t>(base.num), 60000);
        if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > StreamRecords::kMostFramesASecond)
            continue;
        _measuredRates[i] = rate;
        EngineLog::note(_path + ": track " + std::to_string(i) + " states no frame rate; its pictures show " +
                        std::to_string(av_q2d(rate)) + " a second");
    }
    applyMeasuredFrameRates();
    return rewind();
}

void Demuxer::applyMeasuredFrameRates() {
    // Measured on the streams known at opening; reading may have added more since.
    if (_measuredRates.size() > _context->nb_streams)
        return;
    for (unsigned i = 0; i < _measuredRates.size(); ++i)
        if (_measuredRates[i].num > 0)
            _context->streams[i]->avg_frame_rate = _measuredRates[i];
}

void Demuxer::setStop(const std::atomic<bool>* stop) {
    _stop = stop;
}

bool Demuxer::headerTellsAll() const {
    const AVFormatContext* c = _context.get();
    const std::string format = c->iformat && c->iformat->name ? c->iformat->name : "";
    // Containers whose header carries each stream's parameters and the duration.
    if (format.rfind("mov,", 0) != 0 && format.rfind("matroska,", 0) != 0)
        return false;
    const int64_t size = c->pb ? avio_size(c->pb) : -1;
    if (c->duration == AV_NOPTS_VALUE || c->duration <= 0 || size <= 0 || size * AV_TIME_BASE / c->duration < 100)
        return false;
    bool any = false;
    for (unsigned i = 0; i < c->nb_streams; ++i) {
        const AVStream* stream = c->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (!usable(stream))
            return false; // a stream only probing can tell about
        // More samples a second than any recording: its decoder tells the rate.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
            stream->codecpar->sample_rate > SoundClocks::kMostSamplesASecond)
            return false;
        any = true;
    }
    return any;
}

int Demuxer::openContext(const std::string& path, const std::atomic<bool>* stop, bool probeStreams) {
    EngineLog::initialise();
    _context.reset();
    _headerOnly = false;
    _path = path;
    _stop = stop;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return EngineLog::failure("open input", AVERROR(ENOENT), path);
    if (!std::filesystem::is_regular_file(status))
        return EngineLog::failure("open input", AVERROR(EINVAL), "not a regular file: " + path);
    const auto size = std::filesystem::file_size(path, ec);
    if (size == 0 || ec)
        return EngineLog::failure("open input", AVERROR_INVALIDDATA, "empty file: " + path);
    _openedSize = static_cast<int64_t>(size);

    AVFormatContext* raw = nullptr;
    _view.reset();
    if (int rc = openFormat(raw, _view, false); rc < 0)
        return rc;
    _context.reset(raw);
    // The demuxer fits a track's edit list to its time scale as it opens it: on a scale of 1 it would drop every
    // picture after the first seconds' worth of ticks, so such a file is read without its edit lists. So is one
    // whose edit list hides a whole track.
    const bool hidden = Mp4TrackClocks::editListHidesATrack(*_context);
    if (hidden || Mp4TrackClocks::anyTicked(*_context)) {
        if (hidden)
            EngineLog::note(path + ": an edit list shows none of its track's samples; read without edit lists");
        _context.reset();
        _view.reset();
        if (int rc = openFormat(raw, _view, true); rc < 0)
            return rc;
        _context.reset(raw);
        Mp4TrackClocks::mend(*_context, _path);
    }
    _headerOnly = !probeStreams && headerTellsAll();
    // Matroska sound tracks whose laced blocks do not fit are not read, nor probed: the demuxer would give up on
    // the cluster at each such block, and lose the pictures after it (see LacedSoundBlocks). Found once a file.
    if (_lacingCheckedPath != path) {
        _unreadableSound = _headerOnly ? std::vector<int>{} : LacedSoundBlocks::unreadable(path, *raw, stop);
        _lacingCheckedPath = _headerOnly ? std::string() : path;
    }
    for (int index : _unreadableSound)
        if (!_headerOnly && static_cast<unsigned>(index) < raw->nb_streams)
            raw->streams[index]->discard = AVDISCARD_ALL;
    int rc = _headerOnly ? 0 : avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        _context.reset();
        return EngineLog::failure("read stream info", rc, path);
    }
    _openedStreams = raw->nb_streams;
    _readablePicturesEndUs = Mp4ReadablePictures::endUs(*raw, _openedSize);
    if (_readablePicturesEndUs != AV_NOPTS_VALUE)
        EngineLog::note(path + ": pictures after " + std::to_string(_readablePicturesEndUs) +
                        " µs lie past the file's end; its sound ends there too");
    AviStreamHeaders::mendUnratedSound(*raw, path);
    SoundClocks::mend(*raw, _openedStreams, path);
    MxfEditRates::mend(*raw, _openedStreams, path);
    MovedFirstPackets::mendStart(*raw, path, kStrayAsfPacketUs);
    if (firstVideoStream() < 0 && firstAudioStream() < 0) {
        _context.reset();
        return EngineLog::failure("open input", AVERROR_INVALIDDATA, "no audio or video stream: " + path);
    }
    setOrigin();
    // Each link of a chained Ogg file starts its times again from 0: taken out as a clock reset is, the timeline runs
    // on through every link.
    _chained = _oggLastPages.find(path, *raw);
    _discontinuous = (raw->iformat && (raw->iformat->flags & AVFMT_TS_DISCONT)) || _chained;
    forgetJumps();
    _untimedNext.assign(raw->nb_streams, 0);
    _stalled.restart();
    _cues.reopened(path);
    _atStart = true;
    applyMeasuredFrameRates(); // a file opened again keeps what its first opening measured
    return 0;
}

int Demuxer::openFormat(AVFormatContext*& raw, MxfViewPtr& view, bool withoutEditLists) {
    raw = avformat_alloc_context();
    if (!raw)
        return EngineLog::failure("open input", AVERROR(ENOMEM), _path);
    // Always through this object, so a stop given later (setStop) reaches the reader too.
    raw->interrupt_callback.callback = &Demuxer::interrupted;
    raw->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    if (withoutEditLists && av_dict_set(&options, "ignore_editlist", "1", 0) < 0) {
        avformat_free_context(raw);
        raw = nullptr;
        return EngineLog::failure("open input", AVERROR(ENOMEM), _path);
    }
    if (_patchedPath != _path) {
        _viewPatches = MxfIndexMend::find(_path);
        _patchedPath = _path;
    }
    if (!_viewPatches.empty()) {
        view.reset(MxfIndexMend::openView(_path, _viewPatches));
        if (!view) {
            avformat_free_context(raw);
            raw = nullptr;
            av_dict_free(&options);
            return EngineLog::failure("open input", AVERROR(EIO), _path);
        }
        raw->pb = view.get();
    }
    // On failure avformat_open_input frees the context itself.
    const int rc = FileAccess::openInput(&raw, _path, FileAccess::Kind::Media, &options);
    av_dict_free(&options);
    if (rc < 0) {
        raw = nullptr;
        // A header that runs past the file's end, or whose table asks for more entries than any reader allocates
        // (an MP4 chunk table of 2^31 entries), is damaged: it is neither the end of the data nor a lack of memory.
        if (rc == AVERROR_EOF || rc == AVERROR(ENOMEM))
            return EngineLog::failure("open input", AVERROR_INVALIDDATA,
                                      "the header cannot be read (" + EngineLog::reason(rc) + "): " + _path);
        return EngineLog::failure("open input", rc, _path);
    }
    return 0;
}

std::vector<int> Demuxer::videoStreams() const {
    std::vector<int> found;
    for (unsigned i = 0; i < _openedStreams; ++i)
        if (_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && usable(_context->streams[i]))
            found.push_back(static_cast<int>(i));
    return found;
}

std::vector<int> Demuxer::audioStreams() const {
    std::vector<int> found;
    for (unsigned i = 0; i < _openedStreams; ++i)
        if (_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && usable(_context->streams[i]) &&
            !soundUnreadable(static_cast<int>(i)))
            found.push_back(static_cast<int>(i));
    return found;
}

bool Demuxer::hasUnreadableVideo() const {
    for (unsigned i = 0; i < _openedStreams; ++i) {
        const AVStream* s = _context->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            s->codecpar->codec_id != AV_CODEC_ID_NONE && !usable(s))
            return true;
    }
    return false;
}

bool Demuxer::timingDamaged() const {
    // The mirror of the duration a file cannot hold (see measureWhereUnbelievable): more than 10 GB a second is no
    // recording's rate (a Matroska TimecodeScale of 1 puts 2 s of pictures and sound within 2 µs).
    const int64_t duration = durationUs();
    const int64_t size = _context->pb ? avio_size(_context->pb) : -1;
    return duration > 0 && size > 0 && size / duration > kDensestBytesPerUs;
}

int Demuxer::damagedSoundStream() const {
    for (unsigned i = 0; i < _openedStreams; ++i)
        if (soundHeaderDamaged(_context->streams[i]))
            return static_cast<int>(i);
    return -1;
}

bool Demuxer::soundDamaged(int index) const {
    return index >= 0 && static_cast<unsigned>(index) < _openedStreams && soundHeaderDamaged(_context->streams[index]);
}

bool Demuxer::soundUnreadable(int index) const {
    return std::find(_unreadableSound.begin(), _unreadableSound.end(), index) != _unreadableSound.end();
}

int Demuxer::damagedTakenSound(int chosen) const {
    const int damaged = damagedSoundStream();
    if (damaged < 0)
        return -1;
    const int taken = chosen >= 0 ? chosen : firstAudioStream();
    if (taken < 0)
        return damaged;
    return soundDamaged(taken) ? taken : -1;
}

int Demuxer::firstVideoStream() const {
    auto all = videoStreams();
    return all.empty() ? -1 : all.front();
}

int Demuxer::firstAudioStream() const {
    auto all = audioStreams();
    return all.empty() ? -1 : all.front();
}

int64_t Demuxer::durationUs() const {
    if (_measuredUs > 0)
        return _measuredUs;
    if (_context->duration != AV_NOPTS_VALUE && _context->duration > 0)
        return _context->duration;
    int64_t longest = 0;
    for (unsigned i = 0; i < _context->nb_streams; ++i) {
        const AVStream* s = _context->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            longest = std::max(longest, av_rescale_q(s->duration, s->time_base, AV_TIME_BASE_Q));
    }
    return longest;
}

} // namespace mediacore
