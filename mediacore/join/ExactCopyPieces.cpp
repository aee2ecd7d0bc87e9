#include "ExactCopyPieces.h"

#include "base/EngineLog.h"
#include "base/JoinError.h"
#include "base/SourceDamage.h"
#include "cut/ConvertPipeline.h"
#include "cut/SmartCut.h"
#include "read/Demuxer.h"
#include "read/StreamRecords.h"
#include "write/CodecCatalog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <vector>

namespace mediacore {

namespace {
// A range ending this close to the file's end runs to the end: callers compute it from a duration in float
// seconds.
constexpr int64_t kEndSlackUs = 1000;
// Packets read at most to find a clip's hidden leading pictures: they come before its first shown picture.
constexpr int kLeadingPacketLimit = 2000;

bool runsToEnd(const JoinClip& clip) {
    return clip.fileDurationUs > 0 && clip.stopUs >= clip.fileDurationUs - kEndSlackUs;
}

// Whether a failure while a piece is written lies with the user's files, the disk or the machine (the source cannot
// be read, the folder is full or refused): the alert says so. Anything else is the engine's own step failing.
bool usersCause(int rc) {
    static const int causes[] = {AVERROR_EXIT,    AVERROR(ENOSPC), AVERROR(EDQUOT),     AVERROR(EFBIG),
                                 AVERROR(EACCES), AVERROR(EPERM),  AVERROR(EROFS),      AVERROR(ENOENT),
                                 AVERROR(ENOMEM), AVERROR(EIO),    AVERROR_INVALIDDATA, kSoundHeaderDamaged,
                                 kTimingDamaged};
    return std::find(std::begin(causes), std::end(causes), rc) != std::end(causes);
}

// Pieces are QuickTime files whatever the join writes: they store each packet's decoding time, which the join then
// keeps (an encoded edge and the copied pictures after it reorder their pictures differently, so the times cannot
// be worked out again from the presentation times alone). MOV holds no Opus: MP4, which stores the same times,
// takes a clip with a stream MOV cannot hold. With a stream neither holds, SmartCut says which and the join is
// encoded.
std::string pieceExtension(const Demuxer& input) {
    std::vector<int> streams = input.videoStreams();
    const std::vector<int> sound = input.audioStreams();
    streams.insert(streams.end(), sound.begin(), sound.end());
    for (const char* extension : {".mov", ".mp4"}) {
        const AVOutputFormat* container = CodecCatalog::containerFor(std::string("piece") + extension);
        if (std::all_of(streams.begin(), streams.end(), [&](int index) {
                return CodecCatalog::accepts(container, input.stream(index)->codecpar->codec_id);
            }))
            return extension;
    }
    return ".mov";
}

// Whether the clip's sound can be encoded into `format` by no encoder here, neither in its own codec nor in the
// container's usual one, while each of its frames stands alone (AMR in a phone's .3gp): an encoded join would fail.
bool soundOnlyCopied(const Demuxer& input, const AVOutputFormat* format) {
    const int sound = input.firstAudioStream();
    if (sound < 0)
        return false;
    const AVCodecID codec = input.stream(sound)->codecpar->codec_id;
    if (!CodecCatalog::everyPacketKey(codec) || !CodecCatalog::accepts(format, codec) ||
        CodecCatalog::encoderFor(codec))
        return false;
    const AVCodecID usual = CodecCatalog::defaultCodec(format, AVMEDIA_TYPE_AUDIO);
    return usual == AV_CODEC_ID_NONE || !CodecCatalog::encoderFor(usual);
}
} // namespace

ExactCopyPieces::ExactCopyPieces(const std::atomic<bool>& stop) : _stop(stop) {}

int ExactCopyPieces::needsPiece(const JoinClip& clip, const AVOutputFormat* format, bool& needed,
                                bool& encodedPictures) {
    needed = false;
    encodedPictures = false;
    if (!clip.hasVideo)
        return 0;
    const bool whole = clip.wholeFile || (clip.startUs <= 0 && runsToEnd(clip));
    Demuxer input;
    if (int rc = input.open(clip.path, &_stop); rc < 0)
        return rc;
    const int videoIndex = input.firstVideoStream();
    const AVStream* video = input.stream(videoIndex);
    if (CodecCatalog::everyPacketKey(video->codecpar->codec_id))
        return 0;
    if (whole) {
        const int hidden = hidesLeadingPictures(input, videoIndex);
        if (hidden <= 0)
            return hidden;
    }
    needed = true;
    const AVCodecID codec = video->codecpar->codec_id;
    const std::string container = CodecCatalog::kind(format);
    if ((codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) ||
        (container != "mp4" && container != "mov" && container != "matroska")) {
        // The range's pictures are then encoded whole, and its sound copied beside them, as a cut of the range does.
        if (soundOnlyCopied(input, format)) {
            encodedPictures = true;
            return 0;
        }
        _reason = std::string("the range of ") + clip.path + " (" + avcodec_get_name(codec) + " in " + container +
                  ") cannot be cut exactly by copying";
        return kNeedsEncoding;
    }
    return 0;
}

int ExactCopyPieces::hidesLeadingPictures(Demuxer& input, int videoIndex) {
    PacketPtr packet = makePacket();
    for (int read = 0; read < kLeadingPacketLimit; ++read) {
        int rc = input.read(packet.get());
        if (rc < 0)
            return Demuxer::endsReading(rc) ? 0 : rc;
        const bool video = packet->stream_index == videoIndex;
        const int64_t pts = packet->pts, dts = packet->dts;
        av_packet_unref(packet.get());
        if (!video)
            continue;
        if (pts != AV_NOPTS_VALUE && input.toMicroseconds(videoIndex, pts) < 0)
            return 1;
        // Pictures decoded from the start time on are shown after it.
        if (dts != AV_NOPTS_VALUE && input.toMicroseconds(videoIndex, dts) >= 0)
            return 0;
    }
    return 0;
}

int ExactCopyPieces::makePiece(const JoinClip& clip, bool encodedPictures, const std::string& extension,
                               JoinClip& piece) {
    if (int rc = _folder.create(); rc < 0)
        return rc;
    Demuxer input;
    if (int rc = input.open(clip.path, &_stop); rc < 0)
        return rc;
    ConvertSettings settings;
    settings.cutStartUs = clip.startUs;
    // A range to the file's end keeps its last picture wherever the start falls (SmartCut moves a range's end
    // with its start onto a picture's start).
    // A whole clip is cut to its end, which tells SmartCut there is a range.
    settings.cutStopUs = runsToEnd(clip) && clip.startUs > 0 ? 0 : clip.stopUs;
    // A piece whose sound is copied beside encoded pictures is the join's own kind of file, which holds that sound.
    const std::string path =
        _folder.path() + "/piece-" + std::to_string(_made + 1) + (encodedPictures ? extension : pieceExtension(input));
    settings.outputPath = path;
    const std::vector<int64_t> bitRates = StreamRecords::bitRates(input);
    std::atomic<int> progress{0};
    if (encodedPictures)
        return makeEncodedPiece(clip, settings, input, bitRates, piece);
    SmartCut cutter(settings, input, bitRates, _stop, progress);
    int rc = cutter.suits() ? cutter.run(path) : SmartCut::kEncodeInstead;
    if (rc == SmartCut::kEncodeInstead) {
        _reason = "the range of " + clip.path + " cannot be cut exactly by copying: " + cutter.reason();
        return kNeedsEncoding;
    }
    if (rc < 0)
        return usersCause(rc) ? rc
                              : EngineLog::failure("write a range's piece", kJoinPieceNotWritten,
                                                   clip.path + ": " + EngineLog::reason(rc));
    EngineLog::note("copy join, " + clip.path + " " + std::to_string(clip.startUs) + ".." +
                    std::to_string(clip.stopUs) + " µs: " + cutter.summary());
    takePiece(clip, path, piece);
    return 0;
}

int ExactCopyPieces::makeEncodedPiece(const JoinClip& clip, const ConvertSettings& settings, Demuxer& input,
                                      const std::vector<int64_t>& bitRates, JoinClip& piece) {
    std::atomic<int> progress{0};
    ConvertPipeline pipeline(settings, input, bitRates, _stop, progress);
    if (int rc = pipeline.run(settings.outputPath); rc < 0)
        return usersCause(rc) || rc == AVERROR_ENCODER_NOT_FOUND
                   ? rc
                   : EngineLog::failure("write a range's piece", kJoinPieceNotWritten,
                                        clip.path + ": " + EngineLog::reason(rc));
    EngineLog::note("copy join, " + clip.path + " " + std::to_string(clip.startUs) + ".." +
                    std::to_string(clip.stopUs) + " µs: pictures encoded, sound copied");
    takePiece(clip, settings.outputPath, piece);
    return 0;
}

void ExactCopyPieces::takePiece(const JoinClip& clip, const std::string& path, JoinClip& piece) {
    piece = clip;
    piece.sourcePath = clip.path;
    piece.sourceStartUs = clip.startUs;
    piece.sourceStopUs = clip.stopUs;
    piece.path = path;
    piece.wholeFile = true;
    piece.exactPiece = true;
    piece.startUs = 0;
    piece.stopUs = clip.lengthUs();
    piece.fileDurationUs = clip.lengthUs();
    ++_made;
}

int ExactCopyPieces::prepare(const JoinSettings& settings, const AVOutputFormat* format, JoinSettings& cut,
                             std::atomic<double>& progress, double progressShare) {
    cut = settings;
    _made = 0;
    _reason.clear();
    // Without pictures in the output the copy cuts the sound exactly as it is.
    if (CodecCatalog::isAudioOnly(settings.outputPath))
        return 0;
    std::vector<JoinClip*> ranged;
    std::vector<bool> encodedPictures;
    for (JoinClip& clip : cut.clips) {
        bool needed = false, encoded = false;
        if (int rc = needsPiece(clip, format, needed, encoded); rc != 0)
            return rc;
        if (needed) {
            ranged.push_back(&clip);
            encodedPictures.push_back(encoded);
        }
    }
    const std::string extension = std::filesystem::path(settings.outputPath).extension().string();
    // Every clip is checked before anything is cut: one that cannot be cut makes the whole join encoded.
    for (size_t i = 0; i < ranged.size(); ++i) {
        if (_stop.load())
            return AVERROR_EXIT;
        JoinClip piece;
        if (int rc = makePiece(*ranged[i], encodedPictures[i], extension, piece); rc != 0)
            return rc;
        *ranged[i] = piece;
        progress.store(progressShare * static_cast<double>(i + 1) / static_cast<double>(ranged.size()));
    }
    return 0;
}

} // namespace mediacore
