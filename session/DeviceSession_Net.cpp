// The Ethernet link's socket side: the TCP client the session connects and hands to the
// link (its transport reads and writes it), the UDP discovery broadcast with its replies, and
// the device address.
#include "device/Constants.h"
#include "device/links/NetDiscovery.h"
#include "platform/Environment.h"
#include "platform/TcpClientSocket.h"
#include "session/DeviceSession.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <algorithm>

namespace {
constexpr int DatagramReadMax = 512; // bytes of a discovery reply read; only its sender matters
} // namespace

void DeviceSession::buildNetSide() {
    ClientSocket = std::make_shared<TcpClientSocket>();
    ClientSocket->setObjectName("ClientSocket");
    TcpClientSocket* socket = ClientSocket.get();
    connect(socket, &TcpClientSocket::connecting, this,
            [this] { emit socketStatus("Network Connecting"); });
    connect(socket, &TcpClientSocket::connected, this,
            [this] { emit socketStatus("Connecting IP:" + ClientSocket->remoteAddress()); });
    connect(socket, &TcpClientSocket::errorOccurred, this,
            [this](int code) { ClientSocketError(code); });

    IdUDPServer = new QUdpSocket(this);
    IdUDPServer->setObjectName("IdUDPServer");
    IdUDPServer->setProxy(QNetworkProxy::NoProxy); // a broadcast is never proxied
    connect(IdUDPServer, &QUdpSocket::readyRead, this, &DeviceSession::idUdpServerReadyRead);
}

void DeviceSession::PrepareClientSocket() {
    ClientSocket->setPort(NetDiscovery::DevicePort);
    SetDeviceIp(NetDiscovery::valueOf(QString::fromLatin1(DefaultDeviceIp)));
}

// ---- TCP -------------------------------------------------------------------------------

void DeviceSession::ActivateClientSocket() {
    ClientSocket->open();
}

void DeviceSession::deactivateClientSocket() {
    ClientSocket->close();
}

void DeviceSession::ClientSocketError(int& errorCode) {
    // A failed connection shows up as a missing reply or as the scan's watchdog.
    errorCode = 0;
}

void DeviceSession::SetDeviceIp(std::uint32_t value) {
    deviceIp_ = value;
    ClientSocket->setAddress(NetDiscovery::dotted(value));
}

void DeviceSession::UseDiscoveredAddress(std::uint32_t value) {
    SetDeviceIp(value);
    ClientSocket->setPort(NetDiscovery::DevicePort);
}

// ---- discovery -------------------------------------------------------------------------

void DeviceSession::GetLocalAddress() {
    localIp_ = Environment::get().localAddress();
    broadcast_ = NetDiscovery::broadcastFor(localIp_);
}

void DeviceSession::SendDiscovery() {
    if (broadcast_.isEmpty()) return;
    // Any free port: replies come back to it. The announce port itself is never taken.
    if (IdUDPServer->state() != QAbstractSocket::BoundState &&
        !IdUDPServer->bind(QHostAddress::AnyIPv4, 0))
        return;
    IdUDPServer->writeDatagram(NetDiscovery::requestDatagram(), QHostAddress(broadcast_),
                               NetDiscovery::DiscoveryPort);
}

void DeviceSession::idUdpServerReadyRead() {
    while (IdUDPServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = IdUDPServer->receiveDatagram(DatagramReadMax);
        if (!datagram.isValid()) break;
        bool ipv4 = false;
        const quint32 sender = datagram.senderAddress().toIPv4Address(&ipv4);
        if (ipv4) emit datagramReceived(datagram.data(), QHostAddress(sender).toString());
    }
}

bool DeviceSession::IsOwnAddress(const QString& sender) const {
    const std::vector<QString> own = Environment::get().ownAddresses();
    return sender == localIp_ || std::find(own.begin(), own.end(), sender) != own.end();
}
