/*
 * Checks that valueOf and dotted convert an IPv4 address both ways, and that an octet over 255
 * gives 0.
 */
#include "device/Ipv4Text.h"

#include <gtest/gtest.h>

TEST(Ipv4TextTest, ValueAndDottedAreInverse) {
    EXPECT_EQ(Ipv4Text::valueOf("192.168.1.101"), 0x6501A8C0u) << "first octet in the lowest byte";
    EXPECT_EQ(Ipv4Text::dotted(0x6501A8C0u), "192.168.1.101");
    EXPECT_EQ(Ipv4Text::valueOf("256.0.0.1"), 0u);
}
