#pragma once
// The link selection dialog (as fmLinkSel, where the main window's refresh shows the masks)
// on the services and model a host hands it, with the helpers its tests drive it by. A host
// gives services(), model() and clearSent().
#include "device/LUnitControl.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"
#include "tests/unit/dialogs/DialogTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using Masks = std::array<std::uint16_t, 8>;

template <class Host> class LinkSelFixture : protected Host, public ::testing::Test {
protected:
    void SetUp() override {
        fmLinkSel = &dialog_;
        this->clearSent();
    }
    void TearDown() override { fmLinkSel = nullptr; }

    using Host::model;
    BitmapButton* cell(int member, int leader) { return dialog_.linkButton(member, leader); }
    void click(int member, int leader) {
        BitmapButton* b = cell(member, leader);
        ASSERT_NE(b, nullptr) << member << " " << leader;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void press(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The leader whose button is down in each row.
    std::array<int, 8> rows() {
        std::array<int, 8> r{};
        r.fill(-1);
        for (int m = 0; m < 8; ++m)
            for (int l = m < 2 ? 0 : 2; l <= m; ++l)
                if (cell(m, l)->isDown()) r[std::size_t(m)] = l;
        return r;
    }
    Masks modelMasks() {
        Masks m{};
        for (int ch = 0; ch < 8; ++ch)
            m[std::size_t(ch)] = model().GetLinkMask(ch);
        return m;
    }

    EnvironmentGuard env_;
    TfmLinkSel dialog_{model(), this->services()};
};
