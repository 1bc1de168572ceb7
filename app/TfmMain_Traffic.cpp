// The serial link's traffic lines. The link processor hands each frame it writes or
// delivers to the main thread, so both run there; a line is made only while the monitor is
// visible and a serial link is open.
#include "app/TfmMain.h"
#include "app/TrafficLine.h"

void TfmMain::LogComWrite(const std::uint8_t* bytes, int n) {
    if (!ComLink || !TrafficMonitorVisible.load()) return;
    AddTrafficLine(TrafficLine::formatWritten("COM W ", bytes, n));
}

void TfmMain::LogComRead(const std::uint8_t* bytes, int n) {
    if (!ComLink || !TrafficMonitorVisible.load()) return;
    AddTrafficLine(TrafficLine::format("COM R ", bytes, n));
}
