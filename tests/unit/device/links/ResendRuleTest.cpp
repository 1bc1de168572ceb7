#include "device/links/ResendRule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// R re-send, W silent wait, G give up.
std::string run(ResendRule& rule, int maxResends, int timeouts) {
    std::string out;
    for (int i = 0; i < timeouts; ++i) {
        switch (rule.timeout(maxResends)) {
        case ResendRule::Action::Resend:
            out += 'R';
            break;
        case ResendRule::Action::Wait:
            out += 'W';
            break;
        case ResendRule::Action::GiveUp:
            out += 'G';
            break;
        }
    }
    return out;
}

struct ResendCase {
    const char* name;
    int silentWaits;
    int maxResends;
    int timeouts;
    const char* expected;
};

} // namespace

TEST(ResendRuleTest, TimeoutSequences) {
    const ResendCase cases[] = {
        // Serial: written once, re-sent twice, given up at the third time-out; then the
        // same cycle again (writing nothing, the buffer being marked empty).
        {"serial, limit 2", 0, 2, 9, "RRGRRGRRG"},
        {"serial, limit 0 gives up every time", 0, 0, 4, "GGGG"},
        {"serial, limit 1", 0, 1, 4, "RGRG"},
        // USB/Ethernet: two re-sends, four silent waits, give-up at the seventh.
        {"packet, limit 2", 4, 2, 14, "RRWWWWGRRWWWWG"},
        // No re-send resets the silent count: the fifth time-out gives up, then every one.
        {"packet, limit 0", 4, 0, 8, "WWWWGGGG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResendRule rule(c.silentWaits);
        EXPECT_EQ(run(rule, c.maxResends, c.timeouts), c.expected);
    }
}

TEST(ResendRuleTest, NewFrameRestartsResendsButNotSilentWaits) {
    ResendRule packet(4);
    EXPECT_EQ(run(packet, 2, 4), "RRWW");
    packet.frameWritten();
    // Two fresh re-sends; each re-send also clears the silent count.
    EXPECT_EQ(run(packet, 2, 7), "RRWWWWG");

    ResendRule silentOnly(4);
    EXPECT_EQ(run(silentOnly, 0, 3), "WWW");
    silentOnly.frameWritten();
    EXPECT_EQ(run(silentOnly, 0, 2), "WG") << "a new frame keeps the silent count";
}

// A long wait (the preset-file stream's 50 s): a lost reply costs one online time-out, the
// frame being re-sent within the limit; then the frame is waited for in silence, however many
// silent waits the medium has, until its own time-out ran out, and given up at once then.
TEST(ResendRuleTest, ALongWaitResendsWithinTheLimitAndGivesUpWhenItRanOut) {
    using LongWait = ResendRule::LongWait;
    for (int silentWaits : {0, 4}) {
        SCOPED_TRACE(silentWaits);
        ResendRule rule(silentWaits);
        std::string seen;
        for (int i = 0; i < 8; ++i)
            seen += rule.timeout(2, LongWait::Running) == ResendRule::Action::Resend ? 'R' : 'W';
        EXPECT_EQ(seen, "RRWWWWWW");
        EXPECT_EQ(rule.timeout(2, LongWait::Over), ResendRule::Action::GiveUp);
        rule.frameWritten();
        EXPECT_EQ(run(rule, 2, 1), "R") << "a later frame starts its re-sends afresh";
    }
}
