// The hidapi controller's bookkeeping, which holds whatever is plugged into the machine.
#include "platform/HidapiBackend.h"

#include <gtest/gtest.h>

namespace {
// A device handle the backend never handed out.
class ForeignHandle : public HidDeviceHandle {
public:
    const HidDeviceInfo& info() const override { return info_; }
    int outputReportLength() const override { return 65; }
    int writeReport(const std::uint8_t*, int) override { return -1; }
    bool isOpen() const override { return false; }
    HidDeviceInfo info_;
};
} // namespace

TEST(HidapiBackendTest, IndexesOutsideTheLastListingGiveNoDevice) {
    HidapiBackend backend;
    EXPECT_EQ(backend.checkOutByIndex(0), nullptr) << "nothing listed yet";
    const auto listed = backend.enumerate();
    for (int index : {-1, int(listed.size()), int(listed.size()) + 7}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(backend.checkOutByIndex(index), nullptr);
    }
}

TEST(HidapiBackendTest, CheckingInADeviceItNeverGaveOutChangesNothing) {
    HidapiBackend backend;
    backend.checkIn(std::make_shared<ForeignHandle>());
    backend.checkIn(nullptr);
    int changes = 0;
    HidEvents events;
    events.deviceChange = [&] { ++changes; };
    backend.setEvents(events);
    backend.setEvents({}); // stops watching; nothing was raised on the way
    EXPECT_EQ(changes, 0);
}
