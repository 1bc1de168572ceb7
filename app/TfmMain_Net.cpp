// The Ethernet link's socket side: the TCP client the link worker writes to and the main
// thread reads from, the UDP discovery broadcast with its replies, and the device address.
#include "app/TfmMain.h"
#include "app/TrafficLine.h"
#include "device/Constants.h"
#include "device/links/NetDiscovery.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmNetworkSetup.h"
#include "platform/Environment.h"
#include "platform/TcpClientSocket.h"

#include <QComboBox>
#include <QLabel>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QSignalBlocker>
#include <QUdpSocket>

#include <algorithm>

namespace {
constexpr int NetReadMax = 100; // bytes taken from the connection per read event
constexpr int ShortReadBytes =
    5; // a read of this many bytes or fewer asks for the last frame again
constexpr int DatagramReadMax = 512; // bytes of a discovery reply read; only its sender matters
} // namespace

void TfmMain::buildNetControls(QWidget* client) {
    rzcIpAddress = new QComboBox(client);
    rzcIpAddress->setObjectName("rzcIpAddress");
    rzcIpAddress->setGeometry(846, 52, 150, 22);
    rzcIpAddress->hide();
    connect(rzcIpAddress, &QComboBox::activated, this, [this](int) { rzcIpAddressChange(); });

    NetWriteLines = std::make_unique<TrafficLineQueue>([this](const QString& line) {
        if (NetLink) AddTrafficLine(line);
    });

    ClientSocket = new TcpClientSocket(this);
    ClientSocket->setObjectName("ClientSocket");
    connect(ClientSocket, &TcpClientSocket::connecting, this, &TfmMain::ClientSocketConnecting);
    connect(ClientSocket, &TcpClientSocket::connected, this, &TfmMain::ClientSocketConnect);
    connect(ClientSocket, &TcpClientSocket::readyRead, this, &TfmMain::ClientSocketRead);
    connect(ClientSocket, &TcpClientSocket::errorOccurred, this,
            [this](int code) { ClientSocketError(code); });

    IdUDPServer = new QUdpSocket(this);
    IdUDPServer->setObjectName("IdUDPServer");
    IdUDPServer->setProxy(QNetworkProxy::NoProxy); // a broadcast is never proxied
    connect(IdUDPServer, &QUdpSocket::readyRead, this, &TfmMain::idUdpServerReadyRead);
}

void TfmMain::PrepareClientSocket() {
    ClientSocket->setPort(NetDiscovery::DevicePort);
    SetDeviceIp(NetDiscovery::valueOf(QString::fromLatin1(DefaultDeviceIp)));
}

// ---- TCP -------------------------------------------------------------------------------

void TfmMain::ActivateClientSocket() {
    ClientSocket->open();
}

void TfmMain::DeactivateClientSocket() {
    ClientSocket->close();
}

QString TfmMain::ClientSocketAddress() const {
    return ClientSocket->address();
}

void TfmMain::NetWrite(const std::uint8_t* frame, int n) {
    // On the link worker: nothing here waits for the main thread.
    if (!frame || n <= 0) return;
    LastNetFrame.store(frame, n);
    ClientSocket->sendBuf(frame, n);
    if (TrafficMonitorVisible.load())
        NetWriteLines->push(TrafficLine::formatWritten("NET W ", frame, n));
}

void TfmMain::ClientSocketRead() {
    std::uint8_t buffer[NetReadMax];
    const int r = ClientSocket->receiveBuf(buffer, NetReadMax);
    if (r <= 0) return; // nothing there, or the connection ended
    if (NetLink)
        AddTrafficLine(TrafficLine::format("NET R ", buffer, TrafficLine::framedCount(buffer, r)));
    if (NetLink && r > ShortReadBytes) {
        NetLink->OnReceived(buffer, r);
        return;
    }
    // A short read, or bytes with no link to take them: the processor asks for the last
    // frame once more.
    const BSTM last = LastNetFrame.copy();
    if (last.empty()) return;
    ClientSocket->sendBuf(last.data(), int(last.size()));
    if (NetLink)
        AddTrafficLine(TrafficLine::formatWritten("NET RW ", last.data(), int(last.size())));
}

void TfmMain::ClientSocketConnecting() {
    if (fmNetwork) fmNetwork->lblScan->setText("Network Connecting");
}

void TfmMain::ClientSocketConnect() {
    if (fmNetwork) fmNetwork->lblScan->setText("Connecting IP:" + ClientSocket->remoteAddress());
}

void TfmMain::ClientSocketError(int& errorCode) {
    // A failed connection shows up as a missing reply or as the scan's watchdog.
    errorCode = 0;
}

// ---- discovery -------------------------------------------------------------------------

void TfmMain::GetLocalAddress() {
    LocalIp = Environment::get().localAddress();
    Broadcast = NetDiscovery::broadcastFor(LocalIp);
}

void TfmMain::SendDiscovery() {
    if (Broadcast.isEmpty()) return;
    // Any free port: replies come back to it. The announce port itself is never taken.
    if (IdUDPServer->state() != QAbstractSocket::BoundState &&
        !IdUDPServer->bind(QHostAddress::AnyIPv4, 0))
        return;
    IdUDPServer->writeDatagram(NetDiscovery::requestDatagram(), QHostAddress(Broadcast),
                               NetDiscovery::DiscoveryPort);
}

void TfmMain::rzbIpScanClick() {
    rzcIpAddress->clear();
    GetLocalAddress();
    SendDiscovery();
}

void TfmMain::idUdpServerReadyRead() {
    while (IdUDPServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = IdUDPServer->receiveDatagram(DatagramReadMax);
        if (!datagram.isValid()) break;
        bool ipv4 = false;
        const quint32 sender = datagram.senderAddress().toIPv4Address(&ipv4);
        if (ipv4) IdUDPServerUDPRead(datagram.data(), QHostAddress(sender).toString());
    }
}

void TfmMain::IdUDPServerUDPRead(const QByteArray& data, const QString& sender) {
    const std::vector<QString> own = Environment::get().ownAddresses();
    if (sender == LocalIp || std::find(own.begin(), own.end(), sender) != own.end()) return;
    const std::uint32_t value = NetDiscovery::valueOf(sender);
    if (value == 0) return;

    // While a TCP link is open, replies change nothing.
    if (!NetLink) {
        bool changed = false;
        const QSignalBlocker block(rzcIpAddress);
        if (rzcIpAddress->currentIndex() < 0) {
            rzcIpAddress->clear();
            rzcIpAddress->addItem(sender);
            changed = true;
        } else {
            QStringList items;
            for (int i = 0; i < rzcIpAddress->count(); ++i)
                items << rzcIpAddress->itemText(i);
            const int at = NetDiscovery::insertPosition(items, sender);
            if (at >= 0) {
                rzcIpAddress->insertItem(at, sender);
                changed = true;
            }
        }
        if (changed) {
            rzcIpAddress->setCurrentIndex(0);
            DeviceIp = NetDiscovery::valueOf(rzcIpAddress->itemText(0));
            ClientSocket->setAddress(NetDiscovery::dotted(DeviceIp));
            ClientSocket->setPort(NetDiscovery::DevicePort);
            ShowCurrentIp();
        }
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    const int listed =
        TrafficLine::framedCount(bytes, std::min(int(data.size()), TrafficLine::UdpListedMax));
    AddTrafficLine(TrafficLine::format("UDP R ", bytes, listed), true);
}

void TfmMain::rzcIpAddressChange() {
    DeviceIp = NetDiscovery::valueOf(rzcIpAddress->currentText());
    ShowCurrentIp();
    SetDeviceIp(DeviceIp);
}

void TfmMain::SetDeviceIp(std::uint32_t value) {
    DeviceIp = value;
    ClientSocket->setAddress(NetDiscovery::dotted(value));
}

void TfmMain::ShowCurrentIp() {
    if (fmNetworkSetup) fmNetworkSetup->ShowCurrentIp();
}

// ---- traffic lines ---------------------------------------------------------------------

void TfmMain::AddTrafficLine(const QString& line, bool always) {
    if (!TrafficSink || (!always && !TrafficMonitorVisible.load())) return;
    TrafficSink(line);
}
