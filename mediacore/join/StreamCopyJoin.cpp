#include "StreamCopyJoin.h"

#include "CopyRangeCutter.h"
#include "base/EngineLog.h"
#include "base/JoinError.h"
#include "cut/Mp3Reservoir.h"
#include "cut/OutputPlan.h"
#include "cut/SoundCopyCut.h"
#include "read/DecodeTimeRebuilder.h"
#include "read/Demuxer.h"
#include "read/SourceTimecode.h"
#include "read/StreamRecords.h"
#include "read/mends/SteppedBackEnd.h"
#include "write/CodecCatalog.h"
#include "write/Muxer.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace mediacore {

namespace {
// The length of a stream's set-up that describes its decoding. A timed-text track's set-up, as the MP4 reader gives
// it, ends with the sample description's bit-rate boxes, which state the rates of the file it was read from (each
// piece a job writes adds its own): two files of the same subtitles differ there only.
int decodingSetUpSize(const AVCodecParameters* p) {
    constexpr int kBitRateBox = 20; // size, type, buffer size, highest and average rate: 32 bits each
    int size = p->extradata_size;
    if (p->codec_id != AV_CODEC_ID_MOV_TEXT)
        return size;
    while (size >= kBitRateBox && AV_RB32(p->extradata + size - kBitRateBox) == uint32_t(kBitRateBox) &&
           std::memcmp(p->extradata + size - kBitRateBox + 4, "btrt", 4) == 0)
        size -= kBitRateBox;
    return size;
}

bool sameExtradata(const AVCodecParameters* x, const AVCodecParameters* y) {
    const int size = decodingSetUpSize(x);
    if (size != decodingSetUpSize(y))
        return false;
    return size == 0 || std::memcmp(x->extradata, y->extradata, size_t(size)) == 0;
}

// Copies the display matrix, so a copied portrait clip still shows upright.
void copyDisplayMatrix(const AVStream* from, AVStream* to) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size == 0)
        return;
    if (uint8_t* copy = av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, size))
        std::memcpy(copy, matrix, size);
}

// A picture's length when its packet does not say: one frame at the stream's rate, else 1/25 s.
int64_t frameLengthUs(const AVStream* stream) {
    const int64_t length = StreamRecords::frameLengthUs(stream);
    return length > 0 ? length : 40000;
}
} // namespace

StreamCopyJoin::StreamCopyJoin(const JoinSettings& settings, const std::atomic<bool>& stop,
                               std::atomic<double>& progress)
    : _settings(settings), _stop(stop), _progress(progress) {}

bool StreamCopyJoin::sameParameters(const AVStream* a, const AVStream* b, std::string& reason) {
    const AVCodecParameters* x = a->codecpar;
    const AVCodecParameters* y = b->codecpar;
    if (x->codec_type != y->codec_type || x->codec_id != y->codec_id) {
        reason = std::string("codec ") + avcodec_get_name(x->codec_id) + " vs " + avcodec_get_name(y->codec_id);
        return false;
    }
    if (x->profile != y->profile && x->profile != FF_PROFILE_UNKNOWN && y->profile != FF_PROFILE_UNKNOWN) {
        reason = "profile " + std::to_string(x->profile) + " vs " + std::to_string(y->profile);
        return false;
    }
    if (x->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (x->width != y->width || x->height != y->height) {
            reason = "frame size " + std::to_string(x->width) + "x" + std::to_string(x->height) + " vs " +
                     std::to_string(y->width) + "x" + std::to_string(y->height);
            return false;
        }
        if (x->format != y->format) {
            reason = "pixel format";
            return false;
        }
        if (StreamRecords::rotation(a) != StreamRecords::rotation(b) ||
            StreamRecords::mirrored(a) != StreamRecords::mirrored(b)) {
            reason = "rotation";
            return false;
        }
    } else {
        if (x->sample_rate != y->sample_rate || x->ch_layout.nb_channels != y->ch_layout.nb_channels) {
            reason = "sample rate or channels " + std::to_string(x->sample_rate) + "/" +
                     std::to_string(x->ch_layout.nb_channels) + " vs " + std::to_string(y->sample_rate) + "/" +
                     std::to_string(y->ch_layout.nb_channels);
            return false;
        }
    }
    // The decoder's set-up (H.264 parameter sets, AAC configuration) is stored once per stream.
    if (!sameExtradata(x, y)) {
        reason = "codec set-up (extradata)";
        return false;
    }
    return true;
}

int StreamCopyJoin::run(const std::string& path, const AVOutputFormat* format) {
    // Every clip is opened and checked before a byte is written; each stays open until it has been copied.
    const JoinClip& firstClip = _settings.clips.front();
    std::vector<std::unique_ptr<Demuxer>> inputs;
    for (const JoinClip& clip : _settings.clips) {
        if (_stop.load())
            return AVERROR_EXIT;
        inputs.push_back(std::make_unique<Demuxer>());
        if (int rc = inputs.back()->open(clip.path, &_stop); rc < 0)
            return rc;
    }
    const Demuxer& first = *inputs.front();
    _withVideo = first.firstVideoStream() >= 0 && !CodecCatalog::isAudioOnly(_settings.outputPath);
    // The sound's set-up comes from the first clip that holds sound: an exact piece of a file whose sound starts
    // late, or ends early, may hold none.
    const Demuxer* withSound = &first;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i]->firstAudioStream() >= 0) {
            withSound = inputs[i].get();
            break;
        }
        if (!holdsNoSoundOfItsFile(_settings.clips[i], *inputs[i]))
            break;
    }
    _withAudio = withSound->firstAudioStream() >= 0;
    if (!_withVideo && !_withAudio)
        return EngineLog::failure("copy join", kJoinNothingToWrite, "no stream the output can hold");
    const AVStream* video = _withVideo ? first.stream(first.firstVideoStream()) : nullptr;
    const AVStream* audio = _withAudio ? withSound->stream(withSound->firstAudioStream()) : nullptr;
    if (video && !CodecCatalog::storesRotation(format) &&
        (StreamRecords::rotation(video) != 0 || StreamRecords::mirrored(video))) {
        _encodingReason = std::string(format->name) + " cannot store the clips' rotation";
        return kNeedsEncoding;
    }
    if (audio && _settings.clips.size() > 1 &&
        (audio->codecpar->codec_id == AV_CODEC_ID_FLAC || audio->codecpar->codec_id == AV_CODEC_ID_VORBIS)) {
        _encodingReason = std::string(avcodec_get_name(audio->codecpar->codec_id)) +
                          " packets carry their own sample positions, which a seam would contradict";
        return kNeedsEncoding;
    }
    for (const AVStream* s : {video, audio})
        if (s && !CodecCatalog::accepts(format, s->codecpar->codec_id))
            return EngineLog::failure("copy join", kJoinCodecNotInContainer,
                                      CodecCatalog::cannotStore(s->codecpar->codec_id, _settings.outputPath));

    _totalUs = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const JoinClip& clip = _settings.clips[i];
        const Demuxer& other = *inputs[i];
        int v = other.firstVideoStream();
        int a = other.firstAudioStream();
        std::string reason;
        if (_withVideo && v < 0)
            reason = "no video";
        else if (_withAudio && a < 0 && !holdsNoSoundOfItsFile(clip, other))
            reason = "no audio";
        else if (!_withAudio && a >= 0)
            reason = "audio where the first clip has none";
        else if (_withVideo && !sameParameters(video, other.stream(v), reason))
            reason = "video " + reason;
        else if (_withAudio && a >= 0 && !sameParameters(audio, other.stream(a), reason))
            reason = "audio " + reason;
        if (!reason.empty())
            return EngineLog::failure("copy join", kJoinCopyParametersDiffer,
                                      clip.path + " differs from " + firstClip.path + ": " + reason);
        _totalUs += std::max<int64_t>(1, clip.lengthUs());
    }

    Muxer muxer;
    int rc = muxer.open(path, format, &_stop);
    if (rc < 0)
        return rc;
    if (_withVideo) {
        _unitsOpen = _units.open(video->codecpar);
        if ((_videoOut = muxer.addCopiedStream(video)) < 0)
            return _videoOut;
        copyDisplayMatrix(video, muxer.stream(_videoOut));
        SourceTimecode::carry(first, first.firstVideoStream(), firstClip.startUs, format, muxer.stream(_videoOut));
        // A piece's average rate counts the time its first pictures are decoded ahead of being shown; its
        // pictures come at the source's steady rate, which containers that store a frame length then keep.
        if (firstClip.exactPiece && video->r_frame_rate.num > 0 && video->r_frame_rate.den > 0)
            muxer.stream(_videoOut)->avg_frame_rate = video->r_frame_rate;
    }
    if (_withAudio && (_audioOut = muxer.addCopiedStream(audio)) < 0)
        return _audioOut;
    if ((rc = openFurther(format, muxer)) < 0)
        return rc;
    if ((rc = muxer.writeHeader()) < 0)
        return rc;

    _lastDtsUs.assign(2, INT64_MIN);
    _offsetUs = 0;
    _soundEndUs = INT64_MIN;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if ((rc = copyClip(_settings.clips[i], *inputs[i], muxer)) < 0)
            return rc;
        inputs[i].reset();
    }
    // The last piece's gap after its pictures, to where it ends (Muxer::lastUntil).
    if (_videoOut >= 0 && _gapEndUs != INT64_MIN)
        if (int rc = muxer.lastUntil(_videoOut, _gapEndUs, AV_TIME_BASE_Q); rc < 0)
            return rc;
    return muxer.finish();
}

void StreamCopyJoin::sourceRange(const JoinClip& clip, int64_t& fromUs, int64_t& toUs) {
    if (!clip.sourcePath.empty()) {
        fromUs = clip.sourceStartUs;
        toUs = clip.sourceStopUs;
    } else {
        fromUs = clip.wholeFile ? 0 : clip.startUs;
        toUs = clip.wholeFile ? INT64_MAX : clip.stopUs;
    }
}

int StreamCopyJoin::openFurther(const AVOutputFormat* format, Muxer& muxer) {
    for (const JoinClip& clip : _settings.clips) {
        _furtherSources.push_back(std::make_unique<Demuxer>());
        if (int rc = _furtherSources.back()->open(clip.sourcePath.empty() ? clip.path : clip.sourcePath, &_stop);
            rc < 0)
            return rc;
    }
    const Demuxer& first = *_furtherSources.front();
    if (!OutputPlan::sameKind(first, format)) {
        _furtherSources.clear();
        return 0;
    }
    const std::vector<int> streams =
        FurtherTracks::streams(first, format, first.firstVideoStream(), first.firstAudioStream(), true);
    // Attachments (fonts) carry no packets and follow the tracks: the first clip's go with the header, whatever
    // the others attach.
    const auto tracks = [](const Demuxer& input) {
        unsigned count = 0;
        for (unsigned k = 0; k < input.context()->nb_streams; ++k)
            count += input.context()->streams[k]->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT;
        return count;
    };
    for (size_t i = 1; i < _furtherSources.size(); ++i) {
        const Demuxer& other = *_furtherSources[i];
        std::string reason = tracks(other) != tracks(first) ? "other streams" : "";
        for (size_t k = 0; k < streams.size() && reason.empty(); ++k)
            if (first.stream(streams[k])->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT &&
                !sameParameters(first.stream(streams[k]), other.stream(streams[k]), reason))
                reason = "stream " + std::to_string(streams[k]) + ": " + reason;
        if (!reason.empty()) {
            EngineLog::note("copy join: " + _settings.clips[i].path + " holds other tracks than " +
                            _settings.clips.front().path + " (" + reason + "): the further tracks are left out");
            _furtherSources.clear();
            return 0;
        }
    }
    int64_t fromUs = 0, toUs = 0;
    sourceRange(_settings.clips.front(), fromUs, toUs);
    if (int rc = _further.open(first, streams, false, fromUs, toUs, 0, muxer); rc < 0)
        return rc;
    // The main tracks are named as the file names them (their language).
    if (_videoOut >= 0 && first.firstVideoStream() >= 0)
        FurtherTracks::copyTags(first.stream(first.firstVideoStream()), muxer.stream(_videoOut));
    if (_audioOut >= 0 && first.firstAudioStream() >= 0)
        FurtherTracks::copyTags(first.stream(first.firstAudioStream()), muxer.stream(_audioOut));
    // Each clip's chapters where the clip falls in the join: after the lengths of the clips before it.
    int64_t atUs = 0;
    for (size_t i = 0; i < _settings.clips.size(); ++i) {
        sourceRange(_settings.clips[i], fromUs, toUs);
        if (int rc = FurtherTracks::copyChapters(*_furtherSources[i], fromUs, toUs, atUs, muxer.context()); rc < 0)
            return rc;
        atUs += _settings.clips[i].lengthUs();
    }
    return 0;
}

// A piece of a file with sound, cut from a range where the file holds none (before its sound starts or after it
// ends), is written without a sound stream; the join keeps the sound of the other clips, and none there, as the
// file plays.
bool StreamCopyJoin::holdsNoSoundOfItsFile(const JoinClip& clip, const Demuxer& input) {
    return clip.exactPiece && clip.hasAudio && input.firstAudioStream() < 0 && input.firstVideoStream() >= 0;
}

int StreamCopyJoin::mendParameterSets(PacketPtr& packet, bool pieceStart) {
    if (!_unitsOpen)
        return 0;
    const NalUnits::Summary summary = _units.summarise(packet.get());
    if (summary.decoderStart && _foreignParameterSets && !summary.parameterSets) {
        PacketPtr mended = _units.withParameterSets(packet.get());
        if (!mended)
            return EngineLog::failure("copy join", AVERROR(ENOMEM), "parameter sets");
        packet = std::move(mended);
        _foreignParameterSets = false;
    } else if (summary.parameterSets) {
        _foreignParameterSets = !_units.sameParameterSets(packet.get());
    }
    if (pieceStart && _anyVideoWritten && _units.hevc() && !_units.markSpliceStart(packet.get()))
        return EngineLog::failure("copy join", AVERROR(ENOMEM), "splice start");
    _anyVideoWritten = true;
    return 0;
}

int StreamCopyJoin::copyClip(const JoinClip& clip, Demuxer& input, Muxer& muxer) {
    int rc = 0;
    int videoIn = _withVideo ? input.firstVideoStream() : -1;
    int audioIn = _withAudio ? input.firstAudioStream() : -1;
    bool fromStart = clip.wholeFile || clip.startUs <= 0;
    int64_t stopUs = clip.wholeFile ? CopyRangeCutter::kToEnd : clip.stopUs;
    if (!fromStart && (rc = input.seek(clip.startUs)) < 0)
        return rc;

    CopyRangeCutter cutter(fromStart ? 0 : clip.startUs, stopUs, videoIn >= 0, audioIn >= 0);
    // Sound without pictures whose packets can be cut at a sample (PCM, lossless) is cut there, the cutter then
    // keeping what lies in the range.
    SoundCopyCut soundCut;
    if (videoIn < 0 && audioIn >= 0 &&
        SoundCopyCut::kindOf(input.stream(audioIn)->codecpar) != SoundCopyCut::Kind::Frames)
        soundCut = SoundCopyCut(input.stream(audioIn), input.originUs(), fromStart ? 0 : clip.startUs, stopUs);
    // PCM beside pictures is cut at the sample where the piece's pictures start and end (which the cutter finds as
    // it goes): the cutter keeps every packet that overlaps the piece, and each is cut to it as it is written.
    SoundCopyCut edgeCut;
    const bool cutsAtEdges = videoIn >= 0 && audioIn >= 0 &&
                             SoundCopyCut::kindOf(input.stream(audioIn)->codecpar) == SoundCopyCut::Kind::Pcm &&
                             SoundCopyCut::cuts(muxer.context()->oformat, input.stream(audioIn)->codecpar);
    if (cutsAtEdges)
        cutter.keepSoundOverlapping();
    // The clip's further tracks, read from its own file beside the pictures, each packet written before the first
    // picture or sound packet that follows it on the output.
    Demuxer* side = nullptr;
    if (!_furtherSources.empty() && !_further.empty()) {
        const size_t index = static_cast<size_t>(&clip - &_settings.clips.front());
        side = _furtherSources[index].get();
        int64_t fromUs = 0, toUs = 0;
        sourceRange(clip, fromUs, toUs);
        for (unsigned i = 0; i < side->context()->nb_streams; ++i)
            if (!_further.takes(static_cast<int>(i)))
                side->context()->streams[i]->discard = AVDISCARD_ALL;
        if ((rc = fromUs > 0 ? side->seek(fromUs) : side->rewind()) < 0)
            return rc;
        _further.moveTo(*side, fromUs, toUs, _offsetUs);
        if ((rc = _further.writeLeadIn(*side, muxer)) < 0)
            return rc;
    }
    const bool dropsPriming =
        (clip.exactPiece || clip.convertedPiece) && audioIn >= 0 &&
        !(&clip == &_settings.clips.front() &&
          CodecCatalog::hidesLeadingPackets(muxer.context()->oformat, input.stream(audioIn)->codecpar));
    std::map<uint64_t, PacketPtr> held;
    uint64_t nextId = 0;
    int64_t videoEndUs = 0;
    int64_t pieceEndUs = _offsetUs;
    // Where the clip's pictures and its sound end on the output, and the length of its last sound frame.
    int64_t picturesEndUs = INT64_MIN, soundEndUs = INT64_MIN, lastFrameUs = 0;
    int64_t shiftUs = 0;        // file time -> output time, fixed when the first packet is kept
    int64_t stepUs[2] = {0, 0}; // added to the video's and the sound's times after the clip's clock stepped back
    bool shiftKnown = false;
    bool clipVideoStarted = false;
    const bool firstFromStart = fromStart && &clip == &_settings.clips.front();
    const int64_t pictureUs = videoIn >= 0 ? frameLengthUs(input.stream(videoIn)) : 0;
    // A converted piece's pictures come at its steady rate, which its average, counting its last picture cut short,
    // is not.
    const AVRational steadyRate = videoIn >= 0 ? input.stream(videoIn)->r_frame_rate : AVRational{0, 1};
    const int64_t steadyPictureUs =
        steadyRate.num > 0 && steadyRate.den > 0 ? av_rescale_q(1, av_inv_q(steadyRate), AV_TIME_BASE_Q) : pictureUs;
    // Reordered pictures get decoding times rebuilt from their presentation times, whatever the container kept.
    std::optional<DecodeTimeRebuilder> rebuilder;
    // An exact piece keeps the decoding times it was written with.
    if (videoIn >= 0 && input.stream(videoIn)->codecpar->video_delay > 0 && !clip.exactPiece)
        rebuilder.emplace(input.stream(videoIn)->codecpar->video_delay);

    // A copied MP3 stream's first kept frame gets the data the frames passed over leave for it, as it stood when
    // that frame was read (the cutter decides later).
    const bool mp3 = audioIn >= 0 && input.stream(audioIn)->codecpar->codec_id == AV_CODEC_ID_MP3;
    Mp3Reservoir reservoir;
    std::map<uint64_t, std::vector<uint8_t>> selfContained;
    bool clipAudioStarted = false;

    auto write = [&](const CopyRangeCutter::Decisions& decisions) -> int {
        for (uint64_t id : decisions.drop) {
            held.erase(id);
            selfContained.erase(id);
        }
        for (uint64_t id : decisions.keep) {
            auto found = held.find(id);
            if (found == held.end())
                continue;
            PacketPtr packet = std::move(found->second);
            held.erase(found);
            bool isVideo = packet->stream_index == videoIn;
            int out = isVideo ? _videoOut : _audioOut;
            if (isVideo && id == cutter.pictureOnScreen()) {
                // The range lies where its file skips pictures: the one on screen there shows over all of it.
                packet->pts = packet->dts = input.toTicks(videoIn, cutter.pieceStartUs());
                packet->duration = input.toTicks(videoIn, cutter.pieceEndUs()) - packet->pts;
            }
            if (isVideo) {
                if (int rc = mendParameterSets(packet, !clipVideoStarted && clip.exactPiece); rc < 0)
                    return rc;
                clipVideoStarted = true;
            } else if (cutsAtEdges) {
                const int64_t endUs = cutter.pieceEndUs() == CopyRangeCutter::kToEnd || cutter.endsWithFile()
                                          ? INT64_MAX
                                          : cutter.pieceEndUs();
                if (!edgeCut.active())
                    edgeCut = SoundCopyCut(input.stream(audioIn), input.originUs(),
                                           fromStart ? 0 : cutter.pieceStartUs(), endUs);
                else
                    edgeCut.stopAt(endUs);
                SoundCopyCut::Verdict said = SoundCopyCut::Verdict::Keep;
                if (int rc = edgeCut.take(packet.get(), said); rc < 0)
                    return rc;
                if (said != SoundCopyCut::Verdict::Keep)
                    continue;
            }
            const AVRational timeBase = input.stream(packet->stream_index)->time_base;
            if (!shiftKnown) {
                // The first clip, taken from its start, keeps its own timestamps (compressed sound may begin a
                // little before 0); each later clip starts where the one before ended.
                // A converted piece's pictures start at its 0, after the sound its cut or its encoder put before
                // them to prime the sound's decoder.
                if (firstFromStart)
                    shiftUs = -input.originUs();
                else if (clip.convertedPiece)
                    shiftUs = _offsetUs - input.originUs();
                else
                    shiftUs = _offsetUs - cutter.pieceStartUs() - input.originUs();
                shiftKnown = true;
            }
            // The clip before ended where its pictures end, its last sound frame running on past them: a frame of
            // this clip's sound that would mostly lie under that one is left out rather than pushing this clip's
            // pictures later.
            if (videoIn >= 0 && !isVideo && !clipAudioStarted && !cutsAtEdges && _soundEndUs != INT64_MIN &&
                packet->duration > 0) {
                const int64_t frameUs = av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q);
                const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                const int64_t atUs = av_rescale_q(ts, timeBase, AV_TIME_BASE_Q) + shiftUs + stepUs[1];
                if (atUs + frameUs / 2 < _soundEndUs)
                    continue;
            }
            if (!isVideo && !clipAudioStarted) {
                clipAudioStarted = true;
                if (auto made = selfContained.find(id); made != selfContained.end())
                    if (int rc = Mp3Reservoir::replace(packet.get(), made->second); rc < 0)
                        return EngineLog::failure("copy packet", rc);
                selfContained.clear();
            }
            selfContained.erase(id);
            if (isVideo && rebuilder && packet->pts != AV_NOPTS_VALUE) {
                int64_t picture =
                    packet->duration > 0 ? packet->duration : av_rescale_q(pictureUs, AV_TIME_BASE_Q, timeBase);
                packet->dts = rebuilder->next(packet->pts, picture);
            } else if (packet->dts == AV_NOPTS_VALUE) {
                packet->dts = packet->pts;
            }
            int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            int64_t& step = stepUs[isVideo ? 0 : 1];
            int64_t dtsUs = av_rescale_q(dts, timeBase, AV_TIME_BASE_Q) + shiftUs + step;
            int64_t& last = _lastDtsUs[isVideo ? 0 : 1];
            bool squeezed = false;
            // A clock that steps back inside the clip (an FLV whose second half is stamped seconds early): what
            // follows the step follows what this stream wrote before it, and the other stream steps when its own
            // packets do. Moved together, the stream that steps later would be moved twice.
            if (last != INT64_MIN && dtsUs < last - SteppedBackEnd::kLeastStepUs) {
                step += last - dtsUs;
                dtsUs = last;
            }
            if (last != INT64_MIN && dtsUs <= last) {
                // Clips whose decoding delays differ (a clip ending in pictures that are not reordered, the next
                // starting with reordered ones). While the packet is still decoded before it is shown, only its
                // decoding time moves up to just past what was written, and the pictures stay where they are;
                // otherwise the rest of this clip moves.
                // A step the output's clock can tell (Matroska counts milliseconds), else the two times merge.
                const int64_t tickUs =
                    std::max({int64_t{1}, av_rescale_q(1, timeBase, AV_TIME_BASE_Q),
                              av_rescale_q_rnd(1, muxer.stream(out)->time_base, AV_TIME_BASE_Q, AV_ROUND_UP)});
                const int64_t ptsUs = packet->pts != AV_NOPTS_VALUE
                                          ? av_rescale_q(packet->pts, timeBase, AV_TIME_BASE_Q) + shiftUs + step
                                          : INT64_MIN;
                if (isVideo && ptsUs != INT64_MIN && last + tickUs <= ptsUs) {
                    squeezed = true;
                } else if (!isVideo && clip.convertedPiece && videoIn >= 0) {
                    // A converted piece's sound frame that begins before the sound before it ends (the frame its
                    // cut began in, heard in part) moves the sound alone: its pictures start at the seam.
                    step += last - dtsUs + tickUs;
                } else {
                    shiftUs += last - dtsUs + tickUs;
                }
                dtsUs = last + tickUs;
            }
            last = dtsUs;
            int64_t shiftTicks = av_rescale_q(shiftUs + step, AV_TIME_BASE_Q, timeBase);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts += shiftTicks;
            if (squeezed)
                packet->dts = av_rescale_q(dtsUs, AV_TIME_BASE_Q, timeBase);
            else if (packet->dts != AV_NOPTS_VALUE)
                packet->dts += shiftTicks;
            int64_t lengthUs = packet->duration > 0 ? av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q)
                                                    : (isVideo ? pictureUs : 0);
            int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const int64_t endUs = av_rescale_q(pts, timeBase, AV_TIME_BASE_Q) + lengthUs;
            pieceEndUs = std::max(pieceEndUs, endUs);
            if (isVideo) {
                // A converted piece's last picture, cut short where its range ended inside it, lasts a whole
                // picture of its rate before the next clip's pictures, as it did in the file it was cut from.
                const int64_t shownUs = clip.convertedPiece ? std::max(lengthUs, steadyPictureUs) : lengthUs;
                picturesEndUs = std::max(picturesEndUs, endUs - lengthUs + shownUs);
                pieceEndUs = std::max(pieceEndUs, picturesEndUs);
            } else if (endUs >= soundEndUs) {
                soundEndUs = endUs;
                lastFrameUs = lengthUs;
            }
            if (side && (rc = _further.pump(*side, muxer, dtsUs)) < 0)
                return rc;
            int written = muxer.write(packet.get(), out, timeBase);
            if (written < 0)
                return written;
            const double share = static_cast<double>(pieceEndUs) / static_cast<double>(_totalUs);
            _progress.store(std::min(99.9, _progressFrom + (100.0 - _progressFrom) * share));
        }
        return 0;
    };

    PacketPtr packet = makePacket();
    CopyRangeCutter::Decisions decisions;
    bool endOfFile = false;
    while (!cutter.done()) {
        if (_stop.load())
            return AVERROR_EXIT;
        rc = input.read(packet.get());
        if (rc == AVERROR_EOF) {
            endOfFile = true;
            break;
        }
        if (rc < 0)
            return EngineLog::failure("read packet", rc, clip.path);
        int index = packet->stream_index;
        int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        // A packet the demuxer could not read whole (a truncated file's cut-short last frame) is not copied into
        // the middle of the output.
        if ((index != videoIn && index != audioIn) || ts == AV_NOPTS_VALUE || (packet->flags & AV_PKT_FLAG_CORRUPT)) {
            av_packet_unref(packet.get());
            continue;
        }
        // An exact piece keeps the sound frame before its first heard one before 0, unheard, to prime the
        // decoder (SmartCut): copied behind another clip it would be heard, and it is the end of the piece before.
        if (dropsPriming && index == audioIn && packet->duration > 0 &&
            input.toMicroseconds(index, ts + packet->duration) <= 0) {
            av_packet_unref(packet.get());
            continue;
        }
        if (soundCut.active() && index == audioIn) {
            SoundCopyCut::Verdict said = SoundCopyCut::Verdict::Keep;
            soundCut.take(packet.get(), said);
            if (said == SoundCopyCut::Verdict::End) {
                av_packet_unref(packet.get());
                endOfFile = true;
                break;
            }
            if (said == SoundCopyCut::Verdict::Drop) {
                av_packet_unref(packet.get());
                continue;
            }
            ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        }
        CopyRangeCutter::Packet info;
        info.video = index == videoIn;
        info.key = packet->flags & AV_PKT_FLAG_KEY;
        info.ptsUs = input.toMicroseconds(index, ts);
        info.durationUs = packet->duration > 0
                              ? av_rescale_q(packet->duration, input.stream(index)->time_base, AV_TIME_BASE_Q)
                              : (info.video ? pictureUs : 0);
        if (info.video)
            videoEndUs = std::max(videoEndUs, info.ptsUs + info.durationUs);
        uint64_t id = nextId++;
        if (mp3 && !info.video && !clipAudioStarted) {
            if (std::vector<uint8_t> made = reservoir.selfContained(packet->data, size_t(packet->size)); !made.empty())
                selfContained[id] = std::move(made);
            reservoir.pass(packet.get());
        }
        held[id] = std::move(packet);
        packet = makePacket();
        decisions.keep.clear();
        decisions.drop.clear();
        cutter.push(id, info, decisions);
        if ((rc = write(decisions)) < 0)
            return rc;
    }
    if (endOfFile) {
        decisions.keep.clear();
        decisions.drop.clear();
        cutter.finish(videoEndUs, decisions);
        if ((rc = write(decisions)) < 0)
            return rc;
    }
    if (!shiftKnown)
        return EngineLog::failure("copy join", kJoinNothingToWrite, "nothing to copy in the range of " + clip.path);
    if (side && (rc = _further.pump(*side, muxer, INT64_MAX)) < 0)
        return rc;
    // A piece that ends where its file skips pictures lasts to its end, though its packets end before.
    _gapEndUs = INT64_MIN;
    if (cutter.pieceEndUs() != CopyRangeCutter::kToEnd) {
        const int64_t endUs = cutter.pieceEndUs() + (firstFromStart ? 0 : _offsetUs - cutter.pieceStartUs());
        if (cutter.endsInGap())
            _gapEndUs = endUs;
        pieceEndUs = std::max(pieceEndUs, endUs);
        picturesEndUs = std::max(picturesEndUs, endUs);
    }
    // A lossy sound frame cannot be cut: the clip's last one may run on past its pictures by part of a frame. The
    // next clip starts where the pictures end, so that its own pictures keep their times (the last picture held
    // that much longer would also make the output's rate irregular); the sound that runs on past the pictures by
    // a frame or more (a file whose sound outlasts its pictures) still comes before the next clip.
    _soundEndUs = INT64_MIN;
    if (picturesEndUs != INT64_MIN && soundEndUs > picturesEndUs && soundEndUs - lastFrameUs < picturesEndUs &&
        !cutsAtEdges) {
        pieceEndUs = std::max(picturesEndUs, _offsetUs);
        _soundEndUs = soundEndUs;
    } else if (clip.convertedPiece && picturesEndUs != INT64_MIN && soundEndUs != INT64_MIN) {
        // The next piece's sound frame that would mostly lie under this piece's last one is left out likewise.
        _soundEndUs = soundEndUs;
    }
    _offsetUs = pieceEndUs;
    return 0;
}

} // namespace mediacore
