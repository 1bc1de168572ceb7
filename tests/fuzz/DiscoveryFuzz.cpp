// The discovery reply handler: datagrams from any IPv4 sender, one after another. Input: a
// flags byte (bit 0: a TCP link is open), then records of a 4-byte sender address, a length
// byte and that many datagram bytes.
//
// The address list stays ascending without repeats, the device address is its first item,
// the PC's own replies are ignored, and while a link is open nothing changes.
#include "app/TfmMain.h"
#include "device/links/NetDiscovery.h"
#include "tests/fuzz/support/FuzzHarness.h"

#include <QByteArray>
#include <QComboBox>
#include <QHostAddress>

#include <cstdint>

namespace {

void checkList(const TfmMain& m) {
    const QComboBox& list = *m.rzcIpAddress;
    for (int i = 0; i < list.count(); ++i) {
        const std::uint32_t value = NetDiscovery::valueOf(list.itemText(i));
        FuzzHarness::require(value != 0, "an unreadable address was listed");
        FuzzHarness::require(list.itemText(i) != "127.0.0.1", "the PC's own reply was listed");
        if (i > 0)
            FuzzHarness::require(NetDiscovery::valueOf(list.itemText(i - 1)) < value,
                                 "the address list is not ascending without repeats");
    }
    if (list.count() > 0)
        FuzzHarness::require(m.session().DeviceIp() == NetDiscovery::valueOf(list.itemText(0)),
                             "the device address is not the list's first item");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzHarness::start(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    TfmMain& m = FuzzHarness::mainWindow();
    FuzzHarness::resetMain();
    m.rzcIpAddress->clear();
    m.session().SetDeviceIp(0);
    QString lastLine;
    m.session().SetTrafficSink([&lastLine](const QString& line) { lastLine = line; });
    const bool linkOpen = data[0] & 1;
    if (linkOpen) FuzzHarness::openLink(); // over the connection, which is not made

    std::size_t at = 1;
    while (at + 5 <= size) {
        std::uint32_t address = 0;
        for (int i = 0; i < 4; ++i)
            address = address << 8 | data[at + std::size_t(i)];
        const std::size_t length = std::min<std::size_t>(data[at + 4], size - at - 5);
        const QByteArray datagram(reinterpret_cast<const char*>(data + at + 5), qsizetype(length));
        at += 5 + length;

        const std::uint32_t ipBefore = m.session().DeviceIp();
        const int countBefore = m.rzcIpAddress->count();
        m.IdUDPServerUDPRead(datagram, QHostAddress(address).toString());
        if (linkOpen)
            FuzzHarness::require(m.session().DeviceIp() == ipBefore &&
                                     m.rzcIpAddress->count() == countBefore,
                                 "a reply changed the address while a link was open");
        checkList(m);
    }
    FuzzHarness::closeLink();
    m.session().SetTrafficSink(nullptr);
    FuzzHarness::finishInput();
    return 0;
}
