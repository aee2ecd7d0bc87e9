/*
 * Checks how JoinTimeline turns each entry, a clip's length and its requested transition in
 * microseconds, into a start and a kept transition. Each clip starts where the one before ends,
 * less the transition between them. The whole runs to the last clip's end.
 */
#include "join/JoinTimeline.h"

#include <gtest/gtest.h>

using mediacore::JoinTimeline;

TEST(JoinTimeline, TransitionsOverlapAndAreClampedToHalfTheShorterNeighbour) {
    struct Case {
        std::vector<JoinTimeline::Entry> entries;
        std::vector<int64_t> starts;
        std::vector<int64_t> transitions;
        int64_t duration;
    };
    // A transition is cut to half the shorter neighbour. For the middle clip of 2 s, both sides
    // give min(6, 2) / 2 = 1 s, so the starts are 0, 5 and 6 s and the total is 6 + 2 + 6 − 1 − 1
    // = 12 s.
    const Case cases[] = {
        {{}, {}, {}, 0},
        {{{5'000'000, 0}}, {0}, {0}, 5'000'000},
        {{{5'000'000, 1'000'000}}, {0}, {0}, 5'000'000}, // the last clip's transition leads nowhere
        {{{4'000'000, 0}, {3'000'000, 0}}, {0, 4'000'000}, {0, 0}, 7'000'000},
        {{{4'000'000, 1'000'000}, {3'000'000, 0}}, {0, 3'000'000}, {1'000'000, 0}, 6'000'000},
        // 10 s asked between 4 s and 3 s: at most 1.5 s.
        {{{4'000'000, 10'000'000}, {3'000'000, 0}}, {0, 2'500'000}, {1'500'000, 0}, 5'500'000},
        // A middle clip with transitions on both sides keeps a moment of its own.
        {{{6'000'000, 5'000'000}, {2'000'000, 5'000'000}, {6'000'000, 0}},
         {0, 5'000'000, 6'000'000},
         {1'000'000, 1'000'000, 0},
         12'000'000},
        {{{2'000'000, 0}, {0, 0}, {2'000'000, 0}}, {0, 2'000'000, 2'000'000}, {0, 0, 0}, 4'000'000},
    };
    for (const Case& c : cases) {
        JoinTimeline timeline(c.entries);
        ASSERT_EQ(timeline.placements().size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(timeline.placements()[i].startUs, c.starts[i]) << "clip " << i;
            EXPECT_EQ(timeline.placements()[i].transitionUs, c.transitions[i]) << "clip " << i;
        }
        EXPECT_EQ(timeline.durationUs(), c.duration);
    }
}
