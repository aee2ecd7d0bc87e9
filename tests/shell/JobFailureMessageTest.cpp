#include "JobFailureMessage.h"

#include "JoinError.h"
#include "ResourceBundle.h"
#include "ShellTestEnvironment.h"
#include "SourceDamage.h"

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
        {AVERROR_ENCODER_NOT_FOUND, "JobFailedFormatMessage"},
        {mediacore::kJoinCodecNotInContainer, "JobFailedFormatMessage"},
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
