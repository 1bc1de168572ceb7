#pragma once
// Finding an EQ window's controls by name, typing into its entry boxes as the user does, and
// waiting for its curves.
#include "platform/EditBox.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Focuses the box, replaces its text and commits it with Return.
inline void typeInto(QWidget& w, const char* box, const char* text) {
    auto* e = child<EditBox>(w, box);
    e->setFocus();
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Waits until an EQ window's curve timers have run, so its plot shows the current state.
inline bool waitCurvesDrawn(QWidget& w) {
    QCoreApplication::processEvents();
    return QTest::qWaitFor(
        [&] {
            for (const char* name : {"tmMouseEqCurve", "tmHpLpCurve"})
                if (auto* t = w.findChild<QTimer*>(name); t && t->isActive()) return false;
            return true;
        },
        5000);
}
