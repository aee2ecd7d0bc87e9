/*
 * Checks MediaProbe::getVideoInfomation against ffprobe and generated clips: the source and target
 * records, the thumbnail each Variant produces, audio-only and rotated files, and the MediaRefusal
 * reason reported for each kind of unusable path. Each test builds its clips through
 * MediaFixtures, then reads the returned record's getters.
 */
#include "MediaProbe.h"
#include "ResourceBundle.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>

using Variant = MediaProbe::Variant;

TEST(MediaProbe, FillsBothRecordsFromTheEngine) {
    const std::string file = MediaFixtures::mp4();
    auto data = MediaProbe::getVideoInfomation(QString::fromStdString(file));
    ASSERT_TRUE(data);
    FfprobeResult expected = ffprobe(file);
    EXPECT_EQ(data->path(), QString::fromStdString(file));
    EXPECT_EQ(data->name(), QStringLiteral("clip_320x240_25fps.mp4"));
    // With the default variant both records must hold the same values taken from the file.
    for (const auto& record : {data->sourceData(), data->targetData()}) {
        EXPECT_EQ(record->extension(), QStringLiteral("mp4"));
        EXPECT_NEAR(record->duration(), expected.duration, 0.001);
        // The size is compared in megabytes, the byte count divided by 1e6.
        EXPECT_NEAR(record->fileSize(), QFileInfo(QString::fromStdString(file)).size() / 1e6, 1e-6);
        EXPECT_EQ(record->width(), 320);
        EXPECT_EQ(record->height(), 240);
        EXPECT_EQ(record->fps(), 25.0);
        // Bit rates are kept in kbit/s, truncated from ffprobe's bit/s.
        EXPECT_EQ(record->bitrate(), static_cast<int>(expected.firstVideo()->bitRate / 1000));
        EXPECT_EQ(record->metadata_vcodec(), QStringLiteral("h264"));
        EXPECT_EQ(record->a_codec(), QStringLiteral("aac"));
        EXPECT_EQ(record->a_channel(), 2);
        EXPECT_EQ(record->a_samplerate(), 44100);
        EXPECT_EQ(record->a_bitrate(), static_cast<int>(expected.firstAudio()->bitRate / 1000));
    }
    // The default variant leaves the cut end at zero.
    EXPECT_EQ(data->cutTimeRange_stop(), 0);
    ASSERT_FALSE(data->thumbImage().isNull());
    // The default thumbnail is always the 285x180 box, here holding a 320x240 picture.
    EXPECT_EQ(data->thumbImage().size(), QSize(285, 180));
}

TEST(MediaProbe, ThumbnailsAre285x180WhateverTheSource) {
    const std::pair<int, int> sizes[] = {{1920, 1080}, {720, 576}, {800, 600}};
    for (auto [w, h] : sizes) {
        std::string name = "still_" + std::to_string(w) + "x" + std::to_string(h) + ".mp4";
        std::string file =
            MediaFixtures::make(name, "-f lavfi -i testsrc2=size=" + std::to_string(w) + "x" + std::to_string(h) +
                                          ":rate=25:duration=0.2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
        auto data = MediaProbe::getVideoInfomation(QString::fromStdString(file));
        ASSERT_TRUE(data) << name;
        EXPECT_EQ(data->thumbImage().size(), QSize(285, 180)) << name;
        // The record keeps the source's own width even though the thumbnail is resized.
        EXPECT_EQ(data->sourceData()->width(), w);
    }
}

TEST(MediaProbe, KeepsTheWholeFramesOfTheRate) {
    std::string file =
        MediaFixtures::make("ntsc_rate.mp4", "-f lavfi -i testsrc2=size=160x120:rate=30000/1001:duration=1 "
                                             "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    auto data = MediaProbe::getVideoInfomation(QString::fromStdString(file));
    ASSERT_TRUE(data);
    // 30000/1001 is about 29.97 frames per second; the record keeps only the whole part, 29, not
    // the rounded 30.
    EXPECT_EQ(data->sourceData()->fps(), 29.0);
    EXPECT_EQ(data->targetData()->fps(), 29.0);
}

TEST(MediaProbe, AudioOnlyFilesByVariant) {
    const QString file = QString::fromStdString(MediaFixtures::mp3WithCover());
    auto plain = MediaProbe::getVideoInfomation(file, Variant::Plain);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->sourceData()->width(), 0);
    EXPECT_EQ(plain->targetData()->height(), 0);
    EXPECT_TRUE(plain->thumbImage().isNull());
    EXPECT_EQ(plain->sourceData()->a_codec(), QStringLiteral("mp3"));

    // This variant sets the cut end to the whole duration in microseconds and uses a music icon as
    // the thumbnail.
    auto joiner = MediaProbe::getVideoInfomation(file, Variant::TrimEndAndIcon);
    ASSERT_TRUE(joiner);
    EXPECT_EQ(joiner->cutTimeRange_stop(), static_cast<qint64>(std::llround(joiner->sourceData()->duration() * 1e6)));
    // The generated clip lasts a little over 1.9 seconds.
    EXPECT_GT(joiner->cutTimeRange_stop(), 1'900'000);
    QImage icon = ResourceBundle::imageWithfileName("Cut/musicIconB.png");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(joiner->thumbImage(), icon);

    auto editor = MediaProbe::getVideoInfomation(file, Variant::Editor);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->thumbImage(), ResourceBundle::imageWithfileName("Resources/defaultMusicZoom.png"));

    // Without audio: the audio fields keep their defaults.
    auto silent = MediaProbe::getVideoInfomation(QString::fromStdString(MediaFixtures::noAudio()));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->sourceData()->a_channel(), 0);
    EXPECT_TRUE(silent->sourceData()->a_codec().isNull());
}

TEST(MediaProbe, EditorVariant) {
    const QString file = QString::fromStdString(MediaFixtures::twoAudioMkv());
    auto data = MediaProbe::getVideoInfomation(file, Variant::Editor);
    ASSERT_TRUE(data);
    // The editor thumbnail keeps the shape without filling the box: 320x240 at a height of 180
    // gives 240 wide.
    EXPECT_EQ(data->thumbImage().size(), QSize(240, 180)); // 320x240 kept at a height of 180
    EXPECT_EQ(data->sourceData()->width(), 320);
    EXPECT_EQ(data->targetData()->width(), 0); // the target comes from the stored output choices
    EXPECT_EQ(data->sourceData()->a_channel(), 2);
    ASSERT_EQ(data->audioStreamInfos()->size(), 2);
    const auto& second = data->audioStreamInfos()->at(1);
    // The index is the stream's number in the file, not its position in the list.
    EXPECT_EQ(second->index(), 2);
    EXPECT_EQ(second->channel(), 1);
    EXPECT_EQ(second->sample(), 48000);
    EXPECT_EQ(second->lang(), QStringLiteral("fra"));
    EXPECT_EQ(second->title(), QStringLiteral("Second"));
}

TEST(MediaProbe, UnusableFilesGiveNothing) {
    for (Variant variant : {Variant::Plain, Variant::TrimEndAndIcon, Variant::Editor}) {
        EXPECT_FALSE(MediaProbe::getVideoInfomation(QStringLiteral("/no/such/file.mp4"), variant));
        EXPECT_FALSE(MediaProbe::getVideoInfomation(QString::fromStdString(MediaFixtures::srt()), variant));
    }
}

TEST(MediaProbe, APortraitClipsThumbnailIsUpright) {
    // Stored 1280 x 720 (here 320 x 180), shown turned a quarter: an upright picture 9 wide for 16 high.
    const QString file = QString::fromStdString(MediaFixtures::make(
        "probe_portrait_320x180.mov",
        "-i " +
            MediaFixtures::quote(MediaFixtures::make("probe_portrait_320x180_upright_stored.mov",
                                                     "-f lavfi -i testsrc2=size=320x180:rate=25:duration=0.2 -c:v "
                                                     "libx264 -preset ultrafast -pix_fmt yuv420p")) +
            " -map 0 -c copy -metadata:s:v:0 rotate=90"));
    auto editor = MediaProbe::getVideoInfomation(file, Variant::Editor);
    ASSERT_TRUE(editor);
    // A 9:16 picture 180 high is 180*9/16 = 101.25, so 101 wide.
    EXPECT_EQ(editor->thumbImage().size(), QSize(101, 180));
    for (Variant variant : {Variant::Plain, Variant::TrimEndAndIcon}) {
        auto data = MediaProbe::getVideoInfomation(file, variant);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->sourceData()->width(), 320); // the stream's own size stays in the record
        EXPECT_EQ(data->sourceData()->angle() % 180, 90);
        const QImage thumb = data->thumbImage();
        ASSERT_EQ(thumb.size(), QSize(285, 180));
        // The picture fills the middle 101 columns; the sides show nothing.
        EXPECT_EQ(qAlpha(thumb.pixel(20, 90)), 0);
        EXPECT_EQ(qAlpha(thumb.pixel(264, 90)), 0);
        EXPECT_EQ(qAlpha(thumb.pixel(142, 90)), 255);
        EXPECT_EQ(qAlpha(thumb.pixel(142, 5)), 255);
    }
}

TEST(MediaProbe, EveryRefusalSaysWhy) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("probe_refusals"));
    const QString empty = folder + "/empty.mp4";
    // Opening for writing creates the file with no bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString junk = folder + "/junk.mp4";
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    using Reason = MediaRefusal::Reason;
    struct Case {
        QString path;
        Reason why;
    };
    const Case cases[] = {
        {folder + "/gone.mp4", Reason::Missing},
        {folder, Reason::Folder},
        {empty, Reason::Empty},
        {junk, Reason::NotMedia},
        {QString::fromStdString(MediaFixtures::srt()), Reason::NotMedia},
        {QString::fromStdString(MediaFixtures::mp4()), Reason::None},
    };
    for (const Case& c : cases) {
        for (Variant variant : {Variant::Plain, Variant::TrimEndAndIcon, Variant::Editor}) {
            SCOPED_TRACE(c.path.toStdString() + " variant " + std::to_string(int(variant)));
            // Starting from a value no case expects shows that every call, successful ones
            // included, writes the reason.
            Reason why = Reason::Unreadable;
            const bool usable = MediaProbe::getVideoInfomation(c.path, variant, &why) != nullptr;
            // A record is returned only when the reason is None.
            EXPECT_EQ(usable, c.why == Reason::None);
            EXPECT_EQ(why, c.why);
        }
        if (c.why != Reason::None) {
            EXPECT_FALSE(MediaRefusal::text(c.why).isEmpty());
        }
    }
}
