/*
 * Checks SplitPlan's calculations with case tables: reading a step from a pop-up title, placing
 * points by step or by equal parts, refusing steps, counts and hand-placed points, turning
 * progresses into microsecond pieces, and the megabyte and progress arithmetic. Points are
 * fractions of the total, strictly between 0 and 1, and a plan of n points counts n + 1 pieces.
 * Each case runs under SCOPED_TRACE or a streamed message, so a failure names the case that broke.
 */
#include "SplitPlan.h"
#include "SplitExport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rounds each expected fraction to float, as the plan's points are, so the comparison measures
// only the plan's own error.
std::vector<float> expectedPoints(std::initializer_list<double> fractions) {
    std::vector<float> points;
    for (double f : fractions)
        points.push_back(float(f));
    return points;
}

// ASSERT_EQ on the sizes returns before the loop, so a short result is never indexed past its end;
// each point may then differ by 1e-6, enough for the float rounding of a fraction such as 10/60.5.
void expectPoints(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "point " << i;
}

} // namespace

TEST(SplitPlan, StepIsReadFromThePopUpTitle) {
    struct Case {
        const char* title;
        float step;
    };
    // The expected values read only the title's leading number: a unit after it is ignored, a
    // leading dot or minus is not part of the number (".5" and "-5" both give 5), and a title with
    // no leading digit gives 0.
    const Case cases[] = {{"5 secs", 5},    {"10 MB", 10},    {"0.5", 0.5f}, {".5", 5},  {"-5", 5},
                          {"2.5 MB", 2.5f}, {"Custom...", 0}, {"", 0},       {"abc", 0}, {"60 secs", 60}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SplitPlan::stepFromTitle(QString::fromUtf8(c.title)), c.step) << c.title;
}

TEST(SplitPlan, ByStepPlacesPointsAtEveryStep) {
    struct Case {
        float step;
        float total;
        std::vector<float> points;
        float shortest = 0; // the shortest last piece that holds something
    };
    // Worked: step 10 on 60 gives 10 through 50 and none at 60, where the last piece would be
    // empty. With a shortest of 0.04, 10.008 - 10 = 0.008 is too short, so the point at 10 goes;
    // 10.05 - 10 = 0.05 keeps it; with no shortest the point at 10 stays; 5.01 - 5 = 0.01 drops
    // the only point.
    const Case cases[] = {
        {10, 60, expectedPoints({10 / 60.0, 20 / 60.0, 30 / 60.0, 40 / 60.0, 50 / 60.0})}, // exactly five, none at 1
        {10, 60.5f, expectedPoints({10 / 60.5, 20 / 60.5, 30 / 60.5, 40 / 60.5, 50 / 60.5, 60 / 60.5})},
        {60, 60, {}},  // a step as long as the file: one piece
        {90, 60, {}},  // longer than the file
        {5, 3.2f, {}}, // size total below the step
        {2.5f, 10, expectedPoints({0.25, 0.5, 0.75})},
        {1, 2.5f, expectedPoints({0.4, 0.8})},
        // 8 ms after the last step is less than a picture at 25 a second: no point at 10.00.
        {5, 10.008f, expectedPoints({5 / 10.008}), 0.04f},
        {5, 10.05f, expectedPoints({5 / 10.05, 10 / 10.05}), 0.04f},
        {5, 10.008f, expectedPoints({5 / 10.008, 10 / 10.008})},
        {5, 5.01f, {}, 0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " total " << c.total << " shortest " << c.shortest);
        SplitPlan::Result result = SplitPlan::byStep(c.step, c.total, c.shortest);
        EXPECT_TRUE(result.ok());
        // Even with no point, the result counts one piece: the whole file.
        EXPECT_EQ(result.pieceCount, qint64(c.points.size()) + 1);
        expectPoints(result.points, c.points);
    }
}

TEST(SplitPlan, EqualPartsPlacesPointsAtEveryPart) {
    struct Case {
        float count;
        std::vector<float> points;
    };
    // A fractional count puts a point at each whole multiple of 1/count below 1: 4.5 gives four
    // points and five pieces, the last half as long. Counts of 1 and 0.5 are accepted and place no
    // point.
    const Case cases[] = {
        {4, expectedPoints({0.25, 0.5, 0.75})},
        {4.5f, expectedPoints({1 / 4.5, 2 / 4.5, 3 / 4.5, 4 / 4.5})}, // five pieces, the last shorter
        {2, expectedPoints({0.5})},
        {1, {}},
        {0.5f, {}},
        {3, expectedPoints({1 / 3.0, 2 / 3.0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        SplitPlan::Result result = SplitPlan::equalParts(c.count);
        EXPECT_TRUE(result.ok());
        expectPoints(result.points, c.points);
    }
}

TEST(SplitPlan, RefusesStepsCountsAndPlansThatCannotBeWritten) {
    struct Case {
        const char* what;
        SplitPlan::Result result;
        SplitPlan::Refusal refusal;
    };
    // Worked: a 0.01 s step over 7200 s makes 720,000 pieces. kMaxPieces + 0.5 is refused because,
    // as with 4.5 giving five pieces, it makes kMaxPieces + 1.
    const Case cases[] = {
        {"step 0", SplitPlan::byStep(0, 60), SplitPlan::Refusal::StepNotPositive},
        {"negative step", SplitPlan::byStep(-5, 60), SplitPlan::Refusal::StepNotPositive},
        {"step not a number", SplitPlan::byStep(std::nanf(""), 60), SplitPlan::Refusal::StepNotPositive},
        {"count 0", SplitPlan::equalParts(0), SplitPlan::Refusal::CountNotPositive},
        {"negative count", SplitPlan::equalParts(-3), SplitPlan::Refusal::CountNotPositive},
        {"tiny step on a long file", SplitPlan::byStep(0.01f, 7200), SplitPlan::Refusal::TooManyPieces},
        {"huge count", SplitPlan::equalParts(100000), SplitPlan::Refusal::TooManyPieces},
        {"count just over the cap", SplitPlan::equalParts(SplitPlan::kMaxPieces + 0.5f),
         SplitPlan::Refusal::TooManyPieces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.refusal, c.refusal);
        EXPECT_TRUE(c.result.points.empty());
        // Every refusal tested has a key and a message that are not empty.
        EXPECT_FALSE(SplitPlan::refusalKey(c.refusal).isEmpty());
        EXPECT_FALSE(SplitPlan::refusalMessage(c.refusal).isEmpty());
    }
    // The cap itself is allowed, and the message names it.
    EXPECT_TRUE(SplitPlan::equalParts(SplitPlan::kMaxPieces).ok());
    // At the cap the plan holds kMaxPieces - 1 points, one fewer than its pieces.
    EXPECT_EQ(SplitPlan::equalParts(SplitPlan::kMaxPieces).points.size(), size_t(SplitPlan::kMaxPieces - 1));
    EXPECT_TRUE(
        SplitPlan::refusalMessage(SplitPlan::Refusal::TooManyPieces).contains(QString::number(SplitPlan::kMaxPieces)));
}

TEST(SplitPlan, ManualPointsMustLieInsideTheFileAndApart) {
    const qint64 duration = 100000000; // 100 s
    const std::vector<float> existing{0.25f, 0.5f};
    struct Case {
        float point;
        SplitPlan::Refusal refusal;
    };
    // Both ends of the file count as outside, as does anything beyond them; a point equal to an
    // existing one is a duplicate, whichever one it matches.
    const Case cases[] = {{0.75f, SplitPlan::Refusal::None},          {0.0f, SplitPlan::Refusal::PointOutside},
                          {1.0f, SplitPlan::Refusal::PointOutside},   {-0.1f, SplitPlan::Refusal::PointOutside},
                          {1.2f, SplitPlan::Refusal::PointOutside},   {0.5f, SplitPlan::Refusal::PointDuplicate},
                          {0.25f, SplitPlan::Refusal::PointDuplicate}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitPlan::checkManualPoint(c.point, existing, duration), c.refusal) << c.point;

    // These kMaxPieces - 1 points all lie below 0.9999, so the next one is inside the file and
    // apart from the others, and is refused only because it would make kMaxPieces + 1 pieces.
    std::vector<float> full;
    for (int i = 1; i < SplitPlan::kMaxPieces; ++i)
        full.push_back(float(i) / float(SplitPlan::kMaxPieces + 1));
    EXPECT_EQ(SplitPlan::checkManualPoint(0.9999f, full, duration), SplitPlan::Refusal::TooManyPieces);
}

TEST(SplitPlan, PiecesRunFromPointToPointAndSkipEmptyOnes) {
    struct Case {
        const char* what;
        std::vector<float> progresses;
        double duration;
        std::vector<SplitPlan::Piece> pieces;
    };
    // Progresses end with 1.0, the file's end, and pieces are in microseconds: 0.25 of 100 s is
    // 25,000,000. A repeated point, or points at 0 or 1, would make pieces with no length; those
    // are dropped, leaving two pieces in each such case.
    const Case cases[] = {
        {"empty plan: the whole file", {1.0f}, 100.0, {{0, 100000000}}},
        {"quarters of 100 s",
         {0.25f, 0.5f, 0.75f, 1.0f},
         100.0,
         {{0, 25000000}, {25000000, 50000000}, {50000000, 75000000}, {75000000, 100000000}}},
        {"duplicate point", {0.5f, 0.5f, 1.0f}, 10.0, {{0, 5000000}, {5000000, 10000000}}},
        {"points at the ends", {0.0f, 0.5f, 1.0f, 1.0f}, 10.0, {{0, 5000000}, {5000000, 10000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SplitPlan::Piece> pieces = SplitPlan::pieces(c.progresses, c.duration);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].startUs, c.pieces[i].startUs) << i;
            EXPECT_EQ(pieces[i].stopUs, c.pieces[i].stopUs) << i;
        }
    }
}

TEST(SplitPlan, SizeModeSpeaksOneMegabyte) {
    // The plan's total and the export's limit use the same unit, the decimal megabyte the window shows the file's
    // size in: a step of 5 is 5,000,000 bytes in both, and a piece of "1 MB" is no larger than 1,000,000 bytes.
    EXPECT_EQ(SplitPlan::sizeLimitBytes(5), 5000000);
    EXPECT_EQ(SplitPlan::sizeLimitBytes(1), 1000000);
    EXPECT_EQ(SplitPlan::sizeLimitBytes(0.25f), 250000);
    // sizeTotal divides bytes by 10^6: 20,000,000 bytes is 20, so a step of 5 places points at
    // each quarter.
    EXPECT_FLOAT_EQ(SplitPlan::sizeTotal(5000000.0 * 4), 20.0f);
    SplitPlan::Result result = SplitPlan::byStep(5, SplitPlan::sizeTotal(5000000.0 * 4));
    expectPoints(result.points, expectedPoints({0.25, 0.5, 0.75}));
}

TEST(SplitPlan, ProgressRisesEvenlyOverThePieces) {
    // The cases fit (index + percent / 100) / count: piece 2 of 4 at 50 % is (1 + 0.5) / 4 =
    // 0.375. A count of 0 gives 0.
    EXPECT_FLOAT_EQ(SplitPlan::overallProgress(1, 4, 50), 0.375f); // piece 2 of 4 at 50 %
    EXPECT_FLOAT_EQ(SplitPlan::overallProgress(0, 1, 100), 1.0f);
    EXPECT_FLOAT_EQ(SplitPlan::overallProgress(0, 0, 50), 0.0f);
    // With nothing done and the piece at 0 %, progress by size is 0.
    EXPECT_FLOAT_EQ(SplitPlan::sizeModeProgress(5000000, 10000000, 50), 0.75f);
    EXPECT_FLOAT_EQ(SplitPlan::sizeModeProgress(0, 10000000, 0), 0.0f);
}
