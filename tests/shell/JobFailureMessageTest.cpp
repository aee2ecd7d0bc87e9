#include "JobFailureMessage.h"

#include "ResourceBundle.h"
#include "ShellTestEnvironment.h"
#include "base/JoinError.h"
#include "base/SourceDamage.h"

extern "C" {
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

#include <cerrno>

TEST(JobFailureMessage, EveryCodeGetsASentenceInEachLanguageNeverTheBareCode) {
    ShellTestEnvironment env;
    struct Case {
        int code;
        const char* key;
    };
    const Case cases[] = {
        {AVERROR(ENOENT), "JobFailedFileMissingMessage"},
        {AVERROR(EACCES), "JobFailedNoPermissionMessage"},
        {AVERROR(EROFS), "JobFailedNoPermissionMessage"},
        {AVERROR(ENOSPC), "JobFailedDiskFullMessage"},
        {AVERROR(ENOMEM), "JobFailedMemoryMessage"},
        {AVERROR_INVALIDDATA, "JobFailedUnreadableMessage"},
        {AVERROR_DECODER_NOT_FOUND, "JobFailedUnreadableMessage"},
        {AVERROR_PATCHWELCOME, "JobFailedUnreadableMessage"},
        {AVERROR_ENCODER_NOT_FOUND, "JobFailedFormatMessage"},
        {mediacore::kJoinCodecNotInContainer, "JobFailedFormatMessage"},
        {mediacore::kJoinPieceNotWritten, "JobFailedPieceMessage"},
        {mediacore::kJoinCopyParametersDiffer, "JobFailedClipsDifferMessage"},
        {mediacore::kJoinNothingToWrite, "JobFailedNothingToWriteMessage"},
        {mediacore::kJoinBadRange, "JobFailedNothingToWriteMessage"},
        {mediacore::kSoundHeaderDamaged, "JobFailedSoundDamagedMessage"},
        {mediacore::kTimingDamaged, "JobFailedTimingDamagedMessage"},
        {AVERROR(EINVAL), "JobFailedMessage"},
        {-7, "JobFailedMessage"},
        {0, "JobFailedMessage"},
    };
    for (const char* language : {"en", "zh-Hans"}) {
        ResourceBundle::setLanguage(QString::fromLatin1(language));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(c.code));
            EXPECT_EQ(JobFailureMessage::key(c.code), QString::fromLatin1(c.key));
            const QString sentence = JobFailureMessage::forAlert(c.code);
            EXPECT_EQ(sentence, ResourceBundle::localizedStringForKey(QString::fromLatin1(c.key)));
            EXPECT_NE(sentence, QString::fromLatin1(c.key)) << "the strings table has it";
            EXPECT_FALSE(sentence.contains(QString::number(c.code))) << sentence.toStdString();
            EXPECT_FALSE(sentence.contains(QStringLiteral("error:")));
        }
    }
}

// A window that writes the source's own format has no format to choose: a codec the output cannot hold is named as
// the file's own kind failing to hold it, not the user's choice (before: "Choose another format or codec").
TEST(JobFailureMessage, WindowsWithoutAFormatToChooseDoNotAskForAnother) {
    ShellTestEnvironment env;
    ResourceBundle::setLanguage(QStringLiteral("en"));
    using Choice = JobFailureMessage::OutputChoice;
    for (int code : {int(mediacore::kJoinCodecNotInContainer), AVERROR_MUXER_NOT_FOUND}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(JobFailureMessage::key(code, Choice::FormatOffered), QStringLiteral("JobFailedFormatMessage"));
        EXPECT_EQ(JobFailureMessage::key(code, Choice::SourcesFormat), QStringLiteral("JobFailedOwnFormatMessage"));
        const QString sentence = JobFailureMessage::forAlert(code, Choice::SourcesFormat);
        EXPECT_FALSE(sentence.contains(QStringLiteral("Choose"))) << sentence.toStdString();
    }
    // A failure of the engine's own temporary piece is not blamed on the source or the output folder.
    const QString piece = JobFailureMessage::forAlert(mediacore::kJoinPieceNotWritten, Choice::SourcesFormat);
    EXPECT_TRUE(piece.contains(QStringLiteral("temporary piece"))) << piece.toStdString();
    EXPECT_FALSE(piece.contains(QStringLiteral("Check that"))) << piece.toStdString();
}

// A job of a window that writes the source's own format fails for want of an encoder only where the sound or video has
// to change (an AMR-NB sound made louder): the sentence says that, not that the file's own kind cannot hold its
// streams (before: "...cannot be stored as it is in a file of its own kind...").
TEST(JobFailureMessage, AMissingEncoderIsNamedAsOne) {
    ShellTestEnvironment env;
    ResourceBundle::setLanguage(QStringLiteral("en"));
    using Choice = JobFailureMessage::OutputChoice;
    EXPECT_EQ(JobFailureMessage::key(AVERROR_ENCODER_NOT_FOUND, Choice::FormatOffered),
              QStringLiteral("JobFailedFormatMessage"));
    EXPECT_EQ(JobFailureMessage::key(AVERROR_ENCODER_NOT_FOUND, Choice::SourcesFormat),
              QStringLiteral("JobFailedNoEncoderMessage"));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        ResourceBundle::setLanguage(QString::fromLatin1(language));
        const QString sentence = JobFailureMessage::forAlert(AVERROR_ENCODER_NOT_FOUND, Choice::SourcesFormat);
        EXPECT_NE(sentence, QStringLiteral("JobFailedNoEncoderMessage")) << "the strings table has it";
        EXPECT_NE(sentence, JobFailureMessage::forAlert(mediacore::kJoinCodecNotInContainer, Choice::SourcesFormat));
    }
    ResourceBundle::setLanguage(QStringLiteral("en"));
    const QString sentence = JobFailureMessage::forAlert(AVERROR_ENCODER_NOT_FOUND, Choice::SourcesFormat);
    EXPECT_TRUE(sentence.contains(QStringLiteral("encoder"))) << sentence.toStdString();
    EXPECT_FALSE(sentence.contains(QStringLiteral("Choose"))) << sentence.toStdString();
}
