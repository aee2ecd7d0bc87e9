/*
 * Checks BatchCutPlan's decisions on SimpleData built in memory, with no media involved. The
 * decisions covered are output names and containers, the JobStep a file becomes, kept ranges, the
 * parts left when a range is removed, whether a file adds nothing, overall progress, and the
 * failure line per file. Times are in microseconds. Most cases use a 4 s file, so ranges are
 * measured against 4000000.
 */
#include "BatchCutPlan.h"

#include "ResourceBundle.h"
#include "SimpleData.h"
#include "base/JoinError.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes a file without probing. The path is always "/in/" plus the name, and an empty ext lets the
// extension fall back to the name's suffix.
std::shared_ptr<SimpleData> file(const QString& name, float seconds, qint64 start, qint64 stop, bool inverted,
                                 const QString& ext = {}) {
    auto f = std::make_shared<SimpleData>();
    f->setName(name);
    f->setPath("/in/" + name);
    f->sourceData()->setDuration(seconds);
    f->targetData()->setExtension(ext);
    f->setCutTimeRange_start(start);
    f->setCutTimeRange_stop(stop);
    f->setIsTrimFanxuan(inverted);
    return f;
}

using Range = BatchCutPlan::Range;

} // namespace

TEST(BatchCutPlan, NamesFollowTheInputAndKeepItsContainer) {
    EXPECT_EQ(BatchCutPlan::baseName("holiday.mp4"), "holiday");
    EXPECT_EQ(BatchCutPlan::baseName("a.b.mkv"), "a.b");
    EXPECT_EQ(BatchCutPlan::baseName("clip"), "clip");
    EXPECT_EQ(BatchCutPlan::baseName(".hidden"), ".hidden");
    // The fallback order is the target's extension, then the name's suffix, then mp4 when the name
    // has none.
    EXPECT_EQ(BatchCutPlan::extension(*file("x.mp4", 4, 0, 0, false, "mkv")), "mkv") << "the target's extension";
    EXPECT_EQ(BatchCutPlan::extension(*file("x.mov", 4, 0, 0, false)), "mov") << "else the name's";
    EXPECT_EQ(BatchCutPlan::extension(*file("x", 4, 0, 0, false)), "mp4");

    const JobStep step = BatchCutPlan::jobStep(*file("clip.mkv", 4, 0, 0, false, "mkv"), "/out");
    EXPECT_TRUE(step.independent) << "a failing file leaves the others alone";
    EXPECT_EQ(step.output.naming, JobStep::Output::Naming::Unique);
    EXPECT_EQ(step.output.folder, "/out");
    EXPECT_EQ(step.output.baseName, "clip");
    EXPECT_EQ(step.output.extension, "mkv");
    EXPECT_EQ(step.kind, MediaJob::Kind::Conversion);
    EXPECT_EQ(step.inputPath, "/in/clip.mkv");
    // With no range there is nothing to configure. An inverted range instead turns the step into a
    // Join.
    EXPECT_FALSE(step.configure) << "no range: the whole file, no cut";
    EXPECT_EQ(BatchCutPlan::jobStep(*file("clip.mkv", 4, 0, 1000000, true), "/out").kind, MediaJob::Kind::Join);
}

TEST(BatchCutPlan, KeptRanges) {
    struct Case {
        const char* what;
        qint64 start, stop;
        Range expected;
    };
    // A result of {0, 0} stands for the whole file. A range that holds nothing collapses onto its
    // start (reversed, 2500000 gives {2500000, 2500000}). A stop of 9000000 is held to the 4000000
    // length. Ends within 40000 of 0 and of 4000000 also count as the whole file.
    const Case cases[] = {
        {"no range set: the whole file, start ignored", 1500000, 0, {0, 0}},
        {"a range inside", 1000000, 2500000, {1000000, 2500000}},
        {"reversed ends hold nothing", 2500000, 1000000, {2500000, 2500000}},
        {"an end past the file is held to it", 1000000, 9000000, {1000000, 4000000}},
        {"an empty range holds nothing", 2000000, 2000000, {2000000, 2000000}},
        {"a range within a frame of both ends is the whole file", 40000, 3960000, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchCutPlan::keptRange(*file("a.mp4", 4, c.start, c.stop, false)), c.expected) << c.what;
}

TEST(BatchCutPlan, FilesThatAddNothingAreLeftOut) {
    struct Case {
        const char* what;
        qint64 start, stop;
        bool inverted;
        bool nothing;
    };
    // Removing an empty range cuts nothing, so the whole file is still written. Removing 0–4000000
    // leaves nothing to write.
    const Case cases[] = {
        {"kept: a range inside", 1000000, 2500000, false, false},
        {"kept: no range set", 1500000, 0, false, false},
        {"kept: the start at the end", 2000000, 2000000, false, true},
        {"kept: the start after the end", 3000000, 1000000, false, true},
        {"kept: both ends past the file's end", 5000000, 6000000, false, true},
        {"removed: a range inside", 1000000, 2500000, true, false},
        {"removed: the start at the end, nothing cut out", 2000000, 2000000, true, false},
        {"removed: the whole file", 0, 4000000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<SimpleData> f = file("a.mp4", 4, c.start, c.stop, c.inverted);
        EXPECT_EQ(BatchCutPlan::addsNothing(*f), c.nothing);
        const QString line = BatchCutPlan::failureLine(*f, mediacore::kJoinNothingToWrite);
        EXPECT_TRUE(line.startsWith("a.mp4: "));
        // Left out, the line says what its range is rather than what the engine would.
        EXPECT_EQ(line == BatchCutPlan::failureLine("a.mp4", mediacore::kJoinNothingToWrite), !c.nothing)
            << line.toStdString();
    }
}

TEST(BatchCutPlan, InvertedPartsLeaveOutEmptyOnes) {
    struct Case {
        const char* what;
        qint64 start, stop;
        std::vector<Range> expected;
    };
    // The 50000 start falls within the slack and counts as 0, so no leading part is made. Empty
    // parts are dropped, and removing the whole file yields no parts at all.
    const Case cases[] = {
        {"both sides", 1000000, 2000000, {{0, 1000000}, {2000000, 4000000}}},
        {"from the start: no empty leading part", 0, 1000000, {{1000000, 4000000}}},
        {"a start within the slack counts as the start", 50000, 1000000, {{1000000, 4000000}}},
        {"to the end: no empty trailing part", 3000000, 4000000, {{0, 3000000}}},
        {"past the end", 3000000, 7000000, {{0, 3000000}}},
        {"the whole file: nothing left", 0, 4000000, {}},
        {"reversed ends cut out nothing: the whole file", 2000000, 1000000, {{0, 4000000}}},
        {"nothing cut out: the whole file", 2000000, 2000000, {{0, 4000000}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchCutPlan::invertedParts(*file("a.mp4", 4, c.start, c.stop, true)), c.expected) << c.what;
}

TEST(BatchCutPlan, OverallProgressFillsOnlyAtTheEnd) {
    // The results fit (finished + percent/100) / count. For example, (1, 3, 50) gives 1.5 / 3 =
    // 0.5. A percent of 200 is held at 100, giving 3 / 4. A count of 0 gives 0 rather than
    // dividing by zero.
    EXPECT_FLOAT_EQ(BatchCutPlan::overallProgress(1, 3, 50), 0.5f);
    EXPECT_FLOAT_EQ(BatchCutPlan::overallProgress(0, 4, 0), 0.0f);
    EXPECT_FLOAT_EQ(BatchCutPlan::overallProgress(2, 4, 200), 0.75f) << "an engine's overshoot is held";
    // Finishing the last file gives (2 + 1) / 3, yet the result stays below 1.
    EXPECT_LT(BatchCutPlan::overallProgress(2, 3, 100), 1.0f) << "the last file done is not yet success";
    EXPECT_FLOAT_EQ(BatchCutPlan::overallProgress(0, 0, 50), 0.0f);
}

TEST(BatchCutPlan, FailureLinesNameTheFileAndTheReasonInWordsNeverACode) {
    const struct {
        const char* name;
        int code;
        const char* sentence;
    } cases[] = {
        {"a.mp4", mediacore::kJoinNothingToWrite, "JobFailedNothingToWriteMessage"},
        {"b.mp4", -2, "JobFailedFileMissingMessage"}, // ENOENT
        {"c.mp4", 0, "JobFailedMessage"},
        // The output keeps the file's own format: no "Choose another format" (before), and the engine's own
        // temporary piece is not blamed on the source or the folder.
        {"d.mxf", mediacore::kJoinCodecNotInContainer, "JobFailedOwnFormatMessage"},
        {"e.mkv", mediacore::kJoinPieceNotWritten, "JobFailedPieceMessage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = BatchCutPlan::failureLine(c.name, c.code);
        // Each code maps to one ResourceBundle key. A code with no specific sentence, such as 0,
        // falls back to the general message.
        EXPECT_EQ(line, QString(c.name) + ": " + ResourceBundle::localizedStringForKey(c.sentence));
        EXPECT_FALSE(line.contains("error:"));
        EXPECT_NE(ResourceBundle::localizedStringForKey(c.sentence), QString(c.sentence)) << "a sentence, not a key";
    }
}
