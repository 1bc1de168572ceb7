/*
 * Tests chooseLocalAddress, which takes the interface list (address, up flag, loopback flag, in
 * that order in the cases) and a callback that returns the host name's addresses.
 */
#include "platform/LocalAddress.h"

#include <gtest/gtest.h>

// The address discovery starts from: the first up, non-loopback interface; else the host
// name's first IPv4 address; else 127.0.0.1.
TEST(LocalAddressTest, ChoosesByInterfaceThenHostNameThenFallback) {
    const struct {
        const char* name;
        std::vector<InterfaceAddress> interfaces;
        std::vector<QString> host;
        QString expected;
    } cases[] = {
        {"first usable interface",
         {{"127.0.0.1", true, true}, {"10.0.0.7", true, false}, {"192.168.1.3", true, false}},
         {"172.16.0.9"},
         "10.0.0.7"},
        {"down interface skipped",
         {{"10.0.0.7", false, false}, {"192.168.1.3", true, false}},
         {},
         "192.168.1.3"},
        {"127/8 without loopback flag skipped",
         {{"127.0.1.1", true, false}, {"10.1.2.3", true, false}},
         {},
         "10.1.2.3"},
        {"no interface: host name",
         {{"127.0.0.1", true, true}},
         {"not an address", "127.0.1.1", "10.9.9.9"},
         "127.0.1.1"},
        {"nothing at all", {}, {}, "127.0.0.1"},
        {"only down interfaces", {{"10.0.0.7", false, false}}, {}, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseLocalAddress(c.interfaces, [&] { return c.host; }), c.expected);
    }
}

// The callback counts its calls: none while an interface serves, one when the list is empty.
TEST(LocalAddressTest, HostNameIsLookedUpOnlyWhenNoInterfaceServes) {
    int lookups = 0;
    const auto host = [&] {
        ++lookups;
        return std::vector<QString>{"10.9.9.9"};
    };
    EXPECT_EQ(chooseLocalAddress({{"10.0.0.7", true, false}}, host), "10.0.0.7");
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(chooseLocalAddress({}, host), "10.9.9.9");
    EXPECT_EQ(lookups, 1);
}
