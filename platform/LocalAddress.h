#pragma once
#include <QString>

#include <functional>
#include <vector>

// One IPv4 address of a network interface, as the system lists it.
struct InterfaceAddress {
    QString address; // dotted
    bool up = false;
    bool loopback = false;
};

// The PC's address for discovery: the first address of an interface that is up and not a
// loopback (127.x.x.x counts as loopback whatever the flags say), else the first IPv4
// address the host name resolves to (asked only then), else "127.0.0.1".
QString chooseLocalAddress(const std::vector<InterfaceAddress>& interfaces,
                           const std::function<std::vector<QString>()>& hostAddresses);
