// The real-time front ends' clock: real time paid in fixed frames of 1/60 s, the first at once, and
// a cap on the frames caught up after a stall.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/fixed_step.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct StepCase {
    const char* name;
    std::vector<double> real;  // seconds between the loop's turns
    std::vector<int> frames;   // what each turn steps
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FixedStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedStepTest, PaysRealTimeInWholeFrames) {
    FixedStep clock(kFrame, 15);
    std::vector<int> got;
    for (double dt : GetParam().real) got.push_back(clock.advance(dt));
    EXPECT_EQ(got, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, FixedStepTest,
    ::testing::Values(
        StepCase{"first_frame_at_once", {0.0, 0.0}, {1, 0}},
        StepCase{"a_display_at_60_hz", {0, kFrame, kFrame, kFrame}, {1, 1, 1, 1}},
        // A display at 144 Hz: frames come on every second or third turn, none is lost.
        StepCase{"a_display_at_144_hz", {0, 1 / 144.0, 1 / 144.0, 1 / 144.0, 1 / 144.0, 1 / 144.0}, {1, 0, 0, 1, 0, 1}},
        // A display at 30 Hz steps two frames a turn: the game runs at the same speed.
        StepCase{"a_display_at_30_hz", {0, 2 * kFrame, 2 * kFrame}, {1, 2, 2}},
        // A half-second stall is caught up to a quarter second at most, and the rest is dropped.
        StepCase{"a_stall", {0, 0.5, kFrame}, {1, 15, 1}},
        StepCase{"time_going_backwards", {0, -1.0, kFrame}, {1, 0, 1}}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

TEST(FixedStep, SaysWhenTheNextFrameIsDue) {
    FixedStep clock(kFrame, 15);
    clock.advance(0);
    EXPECT_NEAR(clock.until_next(), kFrame, 1e-12);
    clock.advance(kFrame / 4);
    EXPECT_NEAR(clock.until_next(), kFrame * 3 / 4, 1e-12);
}

}  // namespace
