#pragma once
#include <QString>

#include <cstdint>

class QSettings;

// The rules of the panel lock shared by the two lock dialogs: the default lock code and
// the polling of the processor's verdict on a submitted password.
namespace PanelLock {

constexpr const char* FactoryCode = "3719"; // lock code offered when no setting gives one
constexpr const char* DefaultCodeKey = "PanelLock/DefaultCode"; // user setting, read only
constexpr int TimerMs = 100; // lock dialog timers (tmClose, tmCheck, tmCmd)
constexpr int MaxPolls = 30; // the 31st unanswered poll gives up (about 3.1 s)

// The processor's verdict on the last password (TfmLockPassWord::ReplyState).
constexpr std::uint8_t Wrong = 0;
constexpr std::uint8_t Accepted = 1;
constexpr std::uint8_t Waiting = 255;

// The code the lock setup box starts with: the user's setting when it is a valid code
// (exactly 4 printable ASCII characters, shown upper case), otherwise FactoryCode. The
// setting is only read, never written.
QString defaultCode(const QSettings& settings);

// What one poll of the verdict does.
enum class PollStep {
    Accept,  // right password: finish the connect sequence
    Refuse,  // wrong password: say so, let the user try again
    TimeOut, // no verdict in time: say so, then cancel
    Again,   // still waiting: poll again
    Stop,    // a verdict the program does not know: stop polling, stay open
};

// The step for a verdict after pollCount polls (pollCount counts this poll too).
PollStep pollStep(std::uint8_t replyState, std::int8_t pollCount);

} // namespace PanelLock
