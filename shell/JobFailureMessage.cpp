#include "JobFailureMessage.h"

#include "ResourceBundle.h"
#include "ShellLog.h"
#include "base/EngineLog.h"
#include "base/JoinError.h"
#include "base/SourceDamage.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

QString JobFailureMessage::key(int code, OutputChoice choice) {
    switch (code) {
    case AVERROR(ENOENT):
        return QStringLiteral("JobFailedFileMissingMessage");
    case AVERROR(EACCES):
    case AVERROR(EPERM):
    case AVERROR(EROFS):
        return QStringLiteral("JobFailedNoPermissionMessage");
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT):
    case AVERROR(EFBIG):
        return QStringLiteral("JobFailedDiskFullMessage");
    case AVERROR(ENOMEM):
        return QStringLiteral("JobFailedMemoryMessage");
    case AVERROR_INVALIDDATA:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_PATCHWELCOME: // a form of file the reader does not know (a chained Ogg file's later link)
        return QStringLiteral("JobFailedUnreadableMessage");
    case AVERROR_ENCODER_NOT_FOUND:
        // Where the output is the source's own kind, no codec was chosen: what is missing is an encoder the job needs
        // (the sound's volume changed in a file whose sound no encoder here writes), not room in the file.
        return choice == OutputChoice::FormatOffered ? QStringLiteral("JobFailedFormatMessage")
                                                     : QStringLiteral("JobFailedNoEncoderMessage");
    case AVERROR_MUXER_NOT_FOUND:
    case mediacore::kJoinCodecNotInContainer:
        return choice == OutputChoice::FormatOffered ? QStringLiteral("JobFailedFormatMessage")
                                                     : QStringLiteral("JobFailedOwnFormatMessage");
    case mediacore::kJoinPieceNotWritten:
        return QStringLiteral("JobFailedPieceMessage");
    case mediacore::kJoinCopyParametersDiffer:
    case mediacore::kJoinCopyNeedsEncoding:
        return QStringLiteral("JobFailedClipsDifferMessage");
    case mediacore::kJoinNoClips:
    case mediacore::kJoinBadRange:
    case mediacore::kJoinNothingToWrite:
        return QStringLiteral("JobFailedNothingToWriteMessage");
    case mediacore::kSoundHeaderDamaged:
        return QStringLiteral("JobFailedSoundDamagedMessage");
    case mediacore::kTimingDamaged:
        return QStringLiteral("JobFailedTimingDamagedMessage");
    default:
        return QStringLiteral("JobFailedMessage");
    }
}

QString JobFailureMessage::forAlert(int code, OutputChoice choice) {
    const std::string reason = code < 0 ? mediacore::EngineLog::reason(code) : std::string("no engine code");
    qCWarning(lcShell).noquote()
        << QStringLiteral("job failed: error:%1 (%2)").arg(code).arg(QString::fromStdString(reason));
    return ResourceBundle::localizedStringForKey(key(code, choice));
}
