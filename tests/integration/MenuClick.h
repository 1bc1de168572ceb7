#pragma once
// Opening a menu of the main window's menu bar and clicking one of its items, as the user
// does it with the mouse.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

// menuName is the bar item's name ("Setting"), itemName the item's ("Lock"); the menu is
// found as "<menuName>Menu".
inline void clickMenuItem(QMainWindow& window, const char* menuName, const char* itemName) {
    QMenuBar* bar = window.menuBar();
    auto* menu = bar->findChild<QMenu*>(QString(menuName) + "Menu");
    auto* item = window.findChild<QAction*>(itemName);
    ASSERT_TRUE(menu && item) << menuName << " / " << itemName;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << "the " << menuName << " menu opens";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}
