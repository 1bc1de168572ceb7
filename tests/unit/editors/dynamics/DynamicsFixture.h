/*
 * Points the main window's global window pointers at four windows built on the host's model and
 * services before each test, and clears them after, so code that reaches these windows through
 * those globals finds the test's instances. Model writes and window loads go through helpers that
 * bracket them with setBulk(true) and setBulk(false). type() commits a box's text with the Return
 * key, as a user would.
 */
#pragma once
// The compressor and gate windows Out1, Out2, InA and InB as the main window finds them
// (fmCompOut1 ...), on the services and model a host hands them, with the helpers their tests
// drive them by. A host gives services(), model() and setBulk(on).
#include "device/LUnitControl.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "platform/EditBox.h"
#include "platform/TrackBar.h"
#include "platform/XYPlot.h"

#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>

template <class Host> class DynamicsFixtureOn : protected Host, public ::testing::Test {
protected:
    void SetUp() override {
        fmCompOut1 = &c1;
        fmCompOut2 = &c2;
        fmGateInA = &gA;
        fmGateInB = &gB;
    }
    // Cleared before the members are destroyed, so no global pointer outlives its window.
    void TearDown() override {
        fmCompOut1 = nullptr;
        fmCompOut2 = nullptr;
        fmGateInA = nullptr;
        fmGateInB = nullptr;
    }
    using Host::model;
    void storeQuietly(int ch, const CompressorRecord& r) {
        this->setBulk(true);
        model().SetCompressor(ch, r);
        this->setBulk(false);
    }
    void storeQuietly(int ch, const GateRecord& r) {
        this->setBulk(true);
        model().SetGate(ch, r);
        this->setBulk(false);
    }
    void loadUnderBulk(EditorWindow& w) {
        this->setBulk(true);
        w.LoadFromModel(&model());
        this->setBulk(false);
    }
    static void type(DynamicsEditorWindow& w, int index, const char* text) {
        EditBox* box = w.box(index);
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static QString text(DynamicsEditorWindow& w, int index) { return w.box(index)->text(); }
    static int pos(DynamicsEditorWindow& w, int index) { return w.bar(index)->position(); }
    // On a size mismatch, ASSERT_EQ returns only from this helper, which keeps the loop from
    // indexing past the plot's points.
    static void expectPoints(XYPlot* plot, int channel, std::initializer_list<QPointF> expected) {
        const auto& pts = plot->points(channel);
        ASSERT_EQ(pts.size(), expected.size());
        std::size_t i = 0;
        for (QPointF e : expected) {
            EXPECT_NEAR(pts[i].x(), e.x(), 1e-4) << "point " << i;
            EXPECT_NEAR(pts[i].y(), e.y(), 1e-4) << "point " << i;
            ++i;
        }
    }

    using CP = CompEditorWindow::Param;
    using GP = GateEditorWindow::Param;

    // Host is a base, so it is built before these members, and model() and services() can be used
    // here.
    TfmCompOut1 c1{model(), this->services()};
    TfmCompOut2 c2{model(), this->services()};
    TfmGateInA gA{model(), this->services()};
    TfmGateInB gB{model(), this->services()};
};
