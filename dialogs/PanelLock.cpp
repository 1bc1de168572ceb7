/*
 * Supplies the lock setup box's starting code from the user's setting, and maps each verdict poll
 * to the next step of the lock dialogs.
 */
#include "dialogs/PanelLock.h"

#include "platform/TextCodec.h"

#include <QSettings>

namespace PanelLock {

QString defaultCode(const QSettings& settings) {
    const QString code = settings.value(DefaultCodeKey).toString();
    const auto bytes = TextCodec::passwordBytes(code);
    if (!bytes) return QString::fromLatin1(FactoryCode);
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes->data()),
                               qsizetype(bytes->size()));
}

PollStep pollStep(std::uint8_t replyState, std::int8_t pollCount) {
    switch (replyState) {
    case Accepted:
        return PollStep::Accept;
    case Wrong:
        return PollStep::Refuse;
    case Waiting:
        // Polls 1 to 30 that still find Waiting poll again; the 31st times out.
        return pollCount > MaxPolls ? PollStep::TimeOut : PollStep::Again;
    default:
        return PollStep::Stop;
    }
}

} // namespace PanelLock
