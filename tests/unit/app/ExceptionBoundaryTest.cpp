// An exception that escapes an event handler is shown, and the program goes on.
#include "app/Startup.h"
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
class MessageRecorder : public Environment {
public:
    std::vector<QString> messages;
    void showMessage(QWidget*, const QString&, const QString& text) override { messages.push_back(text); }
};
} // namespace

TEST(ExceptionBoundaryTest, EscapedExceptionIsShownAndDeliveryGoesOn) {
    auto env = std::make_unique<MessageRecorder>();
    MessageRecorder* recorder = env.get();
    Environment::set(std::move(env));
    EXPECT_FALSE(RunGuarded([]() -> bool { throw std::out_of_range("Reply too short"); }));
    EXPECT_FALSE(RunGuarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(RunGuarded([] { return true; }));
    ASSERT_EQ(recorder->messages.size(), 2u);
    EXPECT_EQ(recorder->messages[0], "Reply too short");
    EXPECT_EQ(recorder->messages[1], "");
    Environment::set(nullptr);
}
