// The window's side of discovery: the hidden list of discovered processors, which sets the
// device address, and the address dialog that follows it.
#include "app/TfmMain.h"
#include "device/links/NetDiscovery.h"
#include "dialogs/TfmNetworkSetup.h"
#include "session/TrafficLine.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

// The combo is placed at fixed pixel coordinates and hidden. Its activated signal fires only on a
// user's choice, so the item changes made in code below never call rzcIpAddressChange.
void TfmMain::buildNetControls(QWidget* client) {
    rzcIpAddress = new QComboBox(client);
    rzcIpAddress->setObjectName("rzcIpAddress");
    rzcIpAddress->setGeometry(846, 52, 150, 22);
    rzcIpAddress->hide();
    connect(rzcIpAddress, &QComboBox::activated, this, [this](int) { rzcIpAddressChange(); });
}

void TfmMain::rzbIpScanClick() {
    // The list is emptied first so that the replies to this discovery rebuild it from nothing.
    rzcIpAddress->clear();
    session_->GetLocalAddress();
    session_->SendDiscovery();
}

void TfmMain::IdUDPServerUDPRead(const QByteArray& data, const QString& sender) {
    DeviceSession& s = *session_;
    // Echoes of this machine's own datagram are dropped, and so are senders whose value comes out
    // as 0.
    if (s.IsOwnAddress(sender)) return;
    const std::uint32_t value = NetDiscovery::valueOf(sender);
    if (value == 0) return;

    // While a TCP link is open, replies change nothing.
    if (!s.HasNetLink()) {
        bool changed = false;
        // The combo's signals stay blocked while its items change, so no handler runs halfway
        // through an update.
        const QSignalBlocker block(rzcIpAddress);
        // With no current item, the list is replaced by the sender alone.
        if (rzcIpAddress->currentIndex() < 0) {
            rzcIpAddress->clear();
            rzcIpAddress->addItem(sender);
            changed = true;
        } else {
            QStringList items;
            for (int i = 0; i < rzcIpAddress->count(); ++i)
                items << rzcIpAddress->itemText(i);
            const int at = NetDiscovery::insertPosition(items, sender);
            // A negative position leaves the list as it is and marks nothing changed.
            if (at >= 0) {
                rzcIpAddress->insertItem(at, sender);
                changed = true;
            }
        }
        if (changed) {
            // After any change the first item becomes current, and its address goes to the
            // session, so the device address follows item 0 rather than the newest sender.
            rzcIpAddress->setCurrentIndex(0);
            s.UseDiscoveredAddress(NetDiscovery::valueOf(rzcIpAddress->itemText(0)));
            ShowCurrentIp();
        }
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    // At most UdpListedMax bytes are offered, and framedCount picks how many of them the line
    // lists.
    const int listed =
        TrafficLine::framedCount(bytes, std::min(int(data.size()), TrafficLine::UdpListedMax));
    session_->AddTrafficLine(TrafficLine::format("UDP R ", bytes, listed), true);
}

void TfmMain::rzcIpAddressChange() {
    SetDeviceIp(NetDiscovery::valueOf(rzcIpAddress->currentText()));
    ShowCurrentIp();
}

void TfmMain::SetDeviceIp(std::uint32_t value) {
    session_->SetDeviceIp(value);
}

void TfmMain::ShowCurrentIp() {
    if (fmNetworkSetup) fmNetworkSetup->ShowCurrentIp();
}
