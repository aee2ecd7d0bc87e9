/*
 * Tests for the export planner and its settings: how a trim turns into kept time ranges, when an
 * export is refused, which frame size and container extension are chosen, and which job steps are
 * built. The steps are one conversion, several piece conversions followed by a join, or a single
 * join straight from the source. Most tests start from the sixty-second source built below, change
 * a few fields, and compare the planner's static functions against a table of cases. The last
 * tests cover the progress share per step, and how takeFile copies a file record into the
 * settings.
 */
#include "EditExportPlan.h"

#include "AudioStreamInfo.h"
#include "FileData.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Microseconds per second, since the durations and cut points in the settings are in microseconds;
// for example, 60 * kSecond is 60,000,000.
constexpr qint64 kSecond = 1000000;

// Baseline source: 60 seconds long, written to /out as mp4, with every cut, crop and selection
// field left as EditExportSettings defaults it.
EditExportSettings sixtySecondTalk() {
    EditExportSettings settings;
    settings.sourcePath = QStringLiteral("/in/talk.mov");
    settings.sourceName = QStringLiteral("talk.mov");
    settings.durationUs = 60 * kSecond;
    settings.outputFolder = QStringLiteral("/out");
    settings.extension = QStringLiteral("mp4");
    return settings;
}

// Baseline plus cut points. As the first test's cases show, inverted true removes the span between
// start and stop instead of keeping it.
EditExportSettings trimmed(qint64 start, qint64 stop, bool inverted) {
    EditExportSettings settings = sixtySecondTalk();
    settings.cutStartUs = start;
    settings.cutStopUs = stop;
    settings.trimInverted = inverted;
    return settings;
}

using Range = EditExportPlan::Range;

} // namespace

// With start 10s, stop 20s and inversion on the 60s file, the kept ranges are {0,10s} and
// {20s,60s}. A stop past the end acts as the end, so 70s behaves like 60s. A leading part of 5000
// microseconds, under a hundredth of a second, is dropped rather than kept as a sliver. A stop of
// 0 means the whole file when kept ({0,0}), and "removed up to the end" when inverted.
TEST(EditExportPlan, RangesKeptOrInvertedWithEmptyPartsLeftOut) {
    struct Case {
        qint64 start, stop;
        bool inverted;
        std::vector<Range> expected;
    };
    const Case cases[] = {
        {0, 0, false, {{0, 0}}}, // no end set: the whole file
        {10 * kSecond, 20 * kSecond, false, {{10 * kSecond, 20 * kSecond}}},
        {20 * kSecond, 10 * kSecond, false, {}}, // end before start: nothing
        {10 * kSecond, 10 * kSecond, false, {}},
        {10 * kSecond, 20 * kSecond, true, {{0, 10 * kSecond}, {20 * kSecond, 60 * kSecond}}},
        {0, 20 * kSecond, true, {{20 * kSecond, 60 * kSecond}}},    // nothing before the range
        {10 * kSecond, 60 * kSecond, true, {{0, 10 * kSecond}}},    // nothing after it
        {10 * kSecond, 70 * kSecond, true, {{0, 10 * kSecond}}},    // an end past the file's end
        {5000, 20 * kSecond, true, {{20 * kSecond, 60 * kSecond}}}, // less than a hundredth before it
        {0, 60 * kSecond, true, {}},                                // everything removed
        {10 * kSecond, 0, true, {{0, 10 * kSecond}}},               // no end: removed up to the end
        {30 * kSecond, 20 * kSecond, true, {}},
    };
    // The start, stop and inversion are streamed into the failure message so a failing row names
    // itself.
    for (const Case& c : cases) {
        const EditExportSettings settings = trimmed(c.start, c.stop, c.inverted);
        EXPECT_EQ(EditExportPlan::ranges(settings), c.expected) << c.start << " " << c.stop << " " << c.inverted;
    }
}

// The refusal is a message key or nullopt. An end equal to the start is refused just like one
// before it, and an inverted cut of 0 to 60s leaves nothing, so it is refused with its own key.
TEST(EditExportPlan, StartIsRefusedWithAReasonWhenTheEndIsNotAfterTheStartOrNothingIsLeft) {
    struct Case {
        qint64 start, stop;
        bool inverted;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {10 * kSecond, 20 * kSecond, false, std::nullopt},
        {0, 0, false, std::nullopt},
        {20 * kSecond, 10 * kSecond, false, QStringLiteral("TrimEndNotAfterStartMessage")},
        {20 * kSecond, 20 * kSecond, false, QStringLiteral("TrimEndNotAfterStartMessage")},
        {20 * kSecond, 10 * kSecond, true, QStringLiteral("TrimEndNotAfterStartMessage")},
        {0, 60 * kSecond, true, QStringLiteral("TrimRemovesWholeFileMessage")},
        {0, 20 * kSecond, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const EditExportSettings settings = trimmed(c.start, c.stop, c.inverted);
        EXPECT_EQ(EditExportPlan::refusal(settings), c.reason) << c.start << " " << c.stop << " " << c.inverted;
        // Steps are built with no contributions. The result must be empty exactly when a refusal
        // exists, so a refused setting can never produce jobs.
        EXPECT_EQ(EditExportPlan::steps(settings, {}, QStringLiteral("/tmp/pieces")).empty(), c.reason.has_value());
    }
}

// The Resolution title is read as WxH. Quarter turns swap the sides: 90, 270 and -90 give
// 720x1280, while 180 and 360 keep 1280x720. Keep-aspect, a missing or blank title, or a zero
// width all give nullopt, meaning no scaling. With Custom, a zero custom width falls back to the
// target width: 0x720 becomes 640x720.
TEST(EditExportPlan, FrameSizeFollowsTheChoiceKeepAspectAndAQuarterTurn) {
    struct Case {
        std::optional<QString> title;
        int customWidth, customHeight;
        bool keepAspect;
        int rotation;
        std::optional<QSize> expected;
    };
    const Case cases[] = {
        {QStringLiteral("1280x720"), 0, 0, false, 0, QSize(1280, 720)},
        {QStringLiteral("1280x720"), 0, 0, true, 0, std::nullopt}, // keep-aspect: no scaling
        {QStringLiteral("1280x720"), 0, 0, false, 90, QSize(720, 1280)},
        {QStringLiteral("1280x720"), 0, 0, false, 270, QSize(720, 1280)},
        {QStringLiteral("1280x720"), 0, 0, false, 360, QSize(1280, 720)}, // 270 + 90
        {QStringLiteral("1280x720"), 0, 0, false, 180, QSize(1280, 720)},
        {QStringLiteral("1280x720"), 0, 0, false, -90, QSize(720, 1280)},
        {QStringLiteral("Custom"), 0, 720, false, 0, QSize(640, 720)}, // width from the target
        {QStringLiteral("Custom"), 800, 600, false, 90, QSize(600, 800)},
        {QStringLiteral("Custom"), 800, 600, true, 0, std::nullopt},
        {std::nullopt, 0, 0, false, 0, std::nullopt},
        {QStringLiteral(" "), 0, 0, false, 0, std::nullopt},
        {QStringLiteral("0x720"), 0, 0, false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EditExportSettings settings = sixtySecondTalk();
        // Selections are indexed by OutputSelection, and a nullopt entry means nothing was chosen.
        settings.titles[OutputSelection::Resolution] = c.title;
        settings.customWidth = c.customWidth;
        settings.customHeight = c.customHeight;
        // The target size of 640x480 only shows up in the Custom row whose custom width is 0.
        settings.targetWidth = 640;
        settings.targetHeight = 480;
        settings.keepAspectRatio = c.keepAspect;
        settings.totalRotation = c.rotation;
        EXPECT_EQ(EditExportPlan::frameSize(settings), c.expected)
            << c.title.value_or("none").toStdString() << " " << c.rotation << " " << c.keepAspect;
    }
}

// A kept trim with no panel contributions needs no intermediate files. It is a single conversion
// of the source, written with Unique naming into /out as talk.mp4.
TEST(EditExportPlan, KeptTrimIsOneConversionNamedAfterTheSource) {
    EditExportSettings settings = sixtySecondTalk();
    settings.cutStartUs = 10 * kSecond;
    settings.cutStopUs = 20 * kSecond;
    // An empty piece folder is passed here, which is enough because the only step writes straight
    // to the output.
    const std::vector<JobStep> steps = EditExportPlan::steps(settings, {}, {});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, MediaJob::Kind::Conversion);
    EXPECT_EQ(steps[0].inputPath, settings.sourcePath);
    EXPECT_EQ(steps[0].output.naming, JobStep::Output::Naming::Unique);
    EXPECT_EQ(steps[0].output.folder, QStringLiteral("/out"));
    EXPECT_EQ(steps[0].output.baseName, QStringLiteral("talk"));
    EXPECT_EQ(steps[0].output.extension, QStringLiteral("mp4"));
    EXPECT_FALSE(EditExportPlan::needsPieceFolder(settings, {}));
}

// DV takes a few frame sizes only and .dv holds nothing else: a picture of another size goes into a .mov. Other
// containers hold a codec that takes any size (the engine picks it), and keep their extension.
TEST(EditExportPlan, APictureNoCodecOfTheContainerTakesGoesIntoAMov) {
    struct Case {
        const char* extension;
        QSize source, cropped;
        int rotation;
        std::optional<QString> resolution;
        const char* expected;
    };
    // Two source sizes used as DV-sized pictures below.
    const QSize pal(720, 576), cif(352, 288);
    const Case cases[] = {
        {"dv", pal, {}, 0, std::nullopt, "dv"},                           // nothing changes the size
        {"dv", pal, {}, 180, std::nullopt, "dv"},                         // a half turn keeps it
        {"dv", pal, QSize(720, 544), 0, std::nullopt, "mov"},             // a crop
        {"dv", pal, {}, 90, std::nullopt, "mov"},                         // a quarter turn: 576x720
        {"dv", pal, QSize(720, 544), 0, QStringLiteral("720x576"), "dv"}, // scaled back to a DV size
        {"dv", QSize(720, 480), {}, 0, QStringLiteral("640x480"), "mov"},
        {"DV", pal, QSize(704, 576), 0, std::nullopt, "mov"},
        {"3gp", cif, QSize(352, 256), 0, std::nullopt, "3gp"}, // 3GP holds H.264 and MPEG-4 too
        {"mp4", pal, QSize(720, 544), 0, std::nullopt, "mp4"},
        {"mp3", pal, QSize(720, 544), 0, std::nullopt, "mp3"}, // sound only
    };
    for (const Case& c : cases) {
        EditExportSettings settings = sixtySecondTalk();
        settings.extension = QString::fromLatin1(c.extension);
        settings.sourceWidth = c.source.width();
        settings.sourceHeight = c.source.height();
        settings.croppedSize = c.cropped;
        settings.totalRotation = c.rotation;
        settings.titles[OutputSelection::Resolution] = c.resolution;
        // The extension depends on the final picture size after crop, rotation and resolution
        // choice, and only DV, in any letter case, falls back to mov.
        const QString extension = EditExportPlan::outputExtension(settings);
        EXPECT_EQ(extension, QString::fromLatin1(c.expected))
            << c.extension << " " << c.cropped.width() << "x" << c.cropped.height() << " " << c.rotation;
        // The last step's output must carry the same extension, so the steps and outputExtension
        // agree.
        EXPECT_EQ(EditExportPlan::steps(settings, {}, {}).back().output.extension, extension);
    }
}

// Two kept ranges plus a contribution that changes the picture mean two piece conversions with
// Exact paths under the given folder, then a Join written to /out with Unique naming.
TEST(EditExportPlan, InvertedTrimWritesPiecesIntoThePieceFolderThenJoinsThemToTheOutput) {
    EditExportSettings settings = sixtySecondTalk();
    settings.cutStartUs = 10 * kSecond;
    settings.cutStopUs = 20 * kSecond;
    settings.trimInverted = true;
    // A non-empty contribution, which counts as a change made by a panel.
    const std::vector<ExportContribution> crop = {[](MediaJob&) { return 1; }};
    ASSERT_TRUE(EditExportPlan::needsPieceFolder(settings, crop));
    const std::vector<JobStep> steps = EditExportPlan::steps(settings, crop, QStringLiteral("/tmp/private"));
    ASSERT_EQ(steps.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(steps[i].kind, MediaJob::Kind::Conversion);
        EXPECT_EQ(steps[i].output.naming, JobStep::Output::Naming::Exact);
        EXPECT_TRUE(steps[i].output.exactPath.startsWith(QStringLiteral("/tmp/private/"))) << i;
        EXPECT_TRUE(steps[i].output.exactPath.endsWith(QStringLiteral(".mp4"))) << i;
    }
    // The pieces need distinct paths, or the second conversion would overwrite the first before
    // the join.
    EXPECT_NE(steps[0].output.exactPath, steps[1].output.exactPath);
    EXPECT_EQ(steps[2].kind, MediaJob::Kind::Join);
    EXPECT_EQ(steps[2].output.naming, JobStep::Output::Naming::Unique);
    EXPECT_EQ(steps[2].output.folder, QStringLiteral("/out"));
    EXPECT_EQ(steps[2].output.baseName, QStringLiteral("talk"));

    // Only one part left: it is converted straight to the output, no pieces.
    settings.cutStartUs = 0;
    // With cutStartUs at 0 only {20s,60s} remains, so no piece folder is asked for and the single
    // conversion is named after the source.
    EXPECT_FALSE(EditExportPlan::needsPieceFolder(settings, crop));
    const std::vector<JobStep> single = EditExportPlan::steps(settings, crop, QStringLiteral("/tmp/private"));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].output.naming, JobStep::Output::Naming::Unique);
    EXPECT_EQ(single[0].output.baseName, QStringLiteral("talk"));
}

// When only a section is removed and nothing else changes, onlyCuts holds. The plan is then one
// Join that reads the source's kept ranges directly, with no piece folder. A container matching
// the source's in any letter case, or a blank selection, still counts as unchanged. Another
// container, a chosen codec or bit rate, another audio track or a non-empty contribution each
// force two piece conversions and a join.
TEST(EditExportPlan, DeletingASectionWithNothingElseChangedIsOneJoinOfTheSourcesRanges) {
    struct Case {
        const char* name;
        std::function<void(EditExportSettings&)> change;
        bool withContribution;
        bool onlyCuts;
    };
    const Case cases[] = {
        {"nothing but the cut", [](EditExportSettings&) {}, false, true},
        {"the container named as the source's, in capitals",
         [](EditExportSettings& s) {
             s.extension = QStringLiteral("MOV");
             s.titles[OutputSelection::ExtName] = QStringLiteral("MOV");
         },
         false, true},
        {"another container", [](EditExportSettings& s) { s.extension = QStringLiteral("mkv"); }, false, false},
        {"a video codec chosen",
         [](EditExportSettings& s) { s.titles[OutputSelection::VideoCodec] = QStringLiteral("H264"); }, false, false},
        {"a sound bit rate chosen",
         [](EditExportSettings& s) { s.titles[OutputSelection::AudioBitRate] = QStringLiteral("128"); }, false, false},
        {"a blank choice is none", [](EditExportSettings& s) { s.titles[OutputSelection::FrameRate] = QString(" "); },
         false, true},
        {"another audio track", [](EditExportSettings& s) { s.otherAudioTrack = true; }, false, false},
        {"a panel's change", [](EditExportSettings&) {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditExportSettings settings = trimmed(10 * kSecond, 20 * kSecond, true);
        // The source is talk.mov, so mov is the container that leaves it unchanged.
        settings.extension = QStringLiteral("mov");
        c.change(settings);
        // Default-constructed contributions are in every case and never break onlyCuts, so empty
        // contributions are ignored.
        std::vector<ExportContribution> contributions = {ExportContribution(), ExportContribution()};
        if (c.withContribution)
            contributions.push_back([](MediaJob&) { return 1; });
        EXPECT_EQ(EditExportPlan::onlyCuts(settings, contributions), c.onlyCuts);
        EXPECT_EQ(EditExportPlan::needsPieceFolder(settings, contributions), !c.onlyCuts);
        const std::vector<JobStep> steps = EditExportPlan::steps(settings, contributions, QStringLiteral("/tmp/p"));
        // One step when only cuts remain; otherwise two pieces plus the join. Either way the last
        // step is a Join named talk.
        ASSERT_EQ(steps.size(), c.onlyCuts ? 1u : 3u);
        EXPECT_EQ(steps.back().kind, MediaJob::Kind::Join);
        EXPECT_EQ(steps.back().output.naming, JobStep::Output::Naming::Unique);
        EXPECT_EQ(steps.back().output.baseName, QStringLiteral("talk"));
    }
}

// Each step gets an equal share: (step + percent / 100) / count. For example, step 2 of 3 at 100
// gives 3/3 = 1, and step 0 of 1 at 50 gives 0.5. A count of 0 gives 0 rather than dividing by
// zero.
TEST(EditExportPlan, ProgressGivesEachStepAnEqualShare) {
    EXPECT_FLOAT_EQ(EditExportPlan::progress(0, 1, 50), 0.5f);
    EXPECT_FLOAT_EQ(EditExportPlan::progress(0, 3, 100), 1.0f / 3);
    EXPECT_FLOAT_EQ(EditExportPlan::progress(1, 3, 0), 1.0f / 3);
    EXPECT_FLOAT_EQ(EditExportPlan::progress(2, 3, 0), 2.0f / 3);
    EXPECT_FLOAT_EQ(EditExportPlan::progress(2, 3, 100), 1.0f);
    EXPECT_FLOAT_EQ(EditExportPlan::progress(0, 0, 50), 0.0f);
}

// baseName strips only the last extension, so my.clip.mov becomes my.clip. audioStreamIndexFor
// maps a position in the stream list to that stream's own index: position 0 gives 1 and position 1
// gives 3, while a position out of range, a negative one, or an empty list gives nullopt.
TEST(EditExportSettings, BaseNameAndAudioStreamIndex) {
    EditExportSettings settings;
    settings.sourceName = QStringLiteral("my.clip.mov");
    EXPECT_EQ(settings.baseName(), QStringLiteral("my.clip"));
    settings.sourceName = QStringLiteral("noext");
    EXPECT_EQ(settings.baseName(), QStringLiteral("noext"));

    AudioStreamInfoList streams;
    EXPECT_EQ(EditExportSettings::audioStreamIndexFor(streams, 0), std::nullopt) << "no audio: no index at all";
    for (int index : {1, 3}) {
        auto stream = std::make_shared<AudioStreamInfo>();
        stream->setIndex(index);
        streams.append(stream);
    }
    EXPECT_EQ(EditExportSettings::audioStreamIndexFor(streams, 0), 1);
    EXPECT_EQ(EditExportSettings::audioStreamIndexFor(streams, 1), 3);
    EXPECT_EQ(EditExportSettings::audioStreamIndexFor(streams, 2), std::nullopt);
    EXPECT_EQ(EditExportSettings::audioStreamIndexFor(streams, -1), std::nullopt);
}

// takeFile converts the duration in seconds to microseconds, so 12.5 becomes 12,500,000. With no
// target format set, it takes the source's extension and size, and once target data exists it
// takes mp4 and 1280x720 instead.
TEST(EditExportSettings, TakeFileCopiesTheRecordAndFallsBackToTheSourceFormat) {
    SimpleData file;
    file.setPath(QStringLiteral("/in/talk.mov"));
    file.setName(QStringLiteral("talk.mov"));
    file.sourceData()->setDuration(12.5f);
    file.sourceData()->setWidth(640);
    file.sourceData()->setHeight(360);
    file.sourceData()->setExtension(QStringLiteral("mov"));
    auto stream = std::make_shared<AudioStreamInfo>();
    stream->setIndex(1);
    file.audioStreamInfos()->append(stream);

    EditExportSettings settings;
    settings.takeFile(file, 0);
    EXPECT_EQ(settings.sourcePath, QStringLiteral("/in/talk.mov"));
    EXPECT_EQ(settings.baseName(), QStringLiteral("talk"));
    EXPECT_EQ(settings.durationUs, 12500000);
    EXPECT_EQ(settings.audioStreamIndex, 1);
    EXPECT_FALSE(settings.otherAudioTrack);
    EXPECT_EQ(settings.extension, QStringLiteral("mov")) << "no target format yet: the source's";
    EXPECT_EQ(settings.targetWidth, 640);

    file.targetData()->setExtension(QStringLiteral("mp4"));
    file.targetData()->setWidth(1280);
    file.targetData()->setHeight(720);
    settings.takeFile(file, 0);
    EXPECT_EQ(settings.extension, QStringLiteral("mp4"));
    EXPECT_EQ(settings.targetWidth, 1280);
    EXPECT_EQ(settings.targetHeight, 720);

    auto second = std::make_shared<AudioStreamInfo>();
    second->setIndex(2);
    file.audioStreamInfos()->append(second);
    // Position 1 picks the stream with index 2, which is not the track a join takes, so
    // otherAudioTrack is set.
    settings.takeFile(file, 1);
    EXPECT_EQ(settings.audioStreamIndex, 2);
    EXPECT_TRUE(settings.otherAudioTrack) << "not the track a join takes";
    // Once the file has two tracks, otherAudioTrack stays true even for position 0, whereas with
    // one track it was false.
    settings.takeFile(file, 0);
    EXPECT_TRUE(settings.otherAudioTrack) << "a copy join takes both tracks";
}
