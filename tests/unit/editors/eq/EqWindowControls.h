#pragma once
// Finding an EQ window's controls by name and typing into its entry boxes, as the user does.
#include "platform/EditBox.h"

#include <QTest>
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
