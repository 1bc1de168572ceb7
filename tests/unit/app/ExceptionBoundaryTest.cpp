// An exception that escapes an event handler is shown, and the program goes on.
#include "app/Startup.h"
#include "tests/RecordingEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ExceptionBoundaryTest, EscapedExceptionIsShownAndDeliveryGoesOn) {
    auto env = std::make_unique<RecordingEnvironment>();
    RecordingEnvironment* recorder = env.get();
    Environment::set(std::move(env));
    EXPECT_FALSE(RunGuarded([]() -> bool { throw std::out_of_range("Reply too short"); }));
    EXPECT_FALSE(RunGuarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(RunGuarded([] { return true; }));
    ASSERT_EQ(recorder->messages.size(), 2u);
    EXPECT_EQ(recorder->messages[0], "Reply too short");
    EXPECT_EQ(recorder->messages[1], "");
    Environment::set(nullptr);
}
