/*
 * Tests the text rules behind the network setup boxes: clamping octet and ID text, reading a typed
 * ID, and packing four octet boxes into one address.
 */
#include "dialogs/NetworkSetupRules.h"

#include <gtest/gtest.h>

using namespace NetworkSetupRules;

// Text above 255 is cut to "255", and valid text such as "007" stays as typed. Empty or
// non-numeric text falls back to the current octet, so "x" with 9 gives "9".
TEST(NetworkSetupRulesTest, AddressBoxesCutAt255AndRefillWhenEmpty) {
    const struct {
        const char* text;
        int current;
        const char* expected;
    } cases[] = {
        {"300", 7, "255"}, {"256", 7, "255"}, {"255", 7, "255"}, {"0", 7, "0"},
        {"007", 7, "007"}, {"", 168, "168"},  {"x", 9, "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clampOctetText(c.text, c.current), c.expected);
    }
}

// clampIdText decides what the box shows and typedId what is applied: "0" shows "1" yet applies
// nothing, and "042" stays as typed but applies 42.
TEST(NetworkSetupRulesTest, IdBoxKeepsOneTo250AndRefillsWhenEmpty) {
    const struct {
        const char* text;
        const char* expected;
        std::optional<int> applied;
    } cases[] = {
        {"0", "1", std::nullopt},     {"1", "1", 1},
        {"250", "250", 250},          {"251", "250", std::nullopt},
        {"999", "250", std::nullopt}, {"", "12", std::nullopt},
        {"042", "042", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clampIdText(c.text, 12), c.expected);
        EXPECT_EQ(typedId(c.text), c.applied);
    }
}

// Each box is taken modulo 256, with the first octet in the low byte. So "256", "300", "999", "1"
// give 0, 44, 231, 1, that is 0x01E72C00, and an empty box keeps the held octet.
TEST(NetworkSetupRulesTest, AppliedAddressTakesEachBoxModulo256) {
    const std::uint32_t current = 0x650101C0; // 192.1.1.101
    const struct {
        const char* name;
        std::array<QString, 4> boxes;
        std::uint32_t expected;
    } cases[] = {
        {"plain", {"192", "168", "0", "50"}, 0x3200A8C0},
        {"wrapped", {"256", "300", "999", "1"}, 0x01E72C00},
        {"empty keeps the held octet", {"10", "", "3", ""}, 0x6503010A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedAddress(c.boxes, current), c.expected);
    }
    EXPECT_EQ(octetOf(0x3200A8C0, 0), 192);
    EXPECT_EQ(octetOf(0x3200A8C0, 3), 50);
}
