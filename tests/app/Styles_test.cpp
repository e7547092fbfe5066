/*
 * Checks that the two looks switch at run time: Ruby Graphite puts its sheet on each area passed
 * to decorate and sets the application palette, Windows clears the sheet and sets the Windows
 * style, an unknown name changes nothing, and an area decorated later gets the current sheet.
 */
#include "app/Styles.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Styles, BothLooksSwitchAtRunTime)
{
    QWidget chrome;
    Styles::decorate(&chrome);
    EXPECT_EQ(Styles::names(), QStringList({"Ruby Graphite", "Windows"}));
    ASSERT_TRUE(Styles::applyStyle("Ruby Graphite"));
    EXPECT_EQ(Styles::current(), "Ruby Graphite");
    EXPECT_TRUE(chrome.styleSheet().contains("#c01e3c"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty()); // kept off the item list
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x2b, 0x2e, 0x33));

    ASSERT_TRUE(Styles::applyStyle("Windows"));
    EXPECT_EQ(Styles::current(), "Windows");
    EXPECT_TRUE(chrome.styleSheet().isEmpty());
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");

    // An unknown name returns false and leaves the current look as it was.
    EXPECT_FALSE(Styles::applyStyle("Aqua"));
    EXPECT_EQ(Styles::current(), "Windows");
    ASSERT_TRUE(Styles::applyStyle("Ruby Graphite"));
    EXPECT_FALSE(chrome.styleSheet().isEmpty());
    QWidget later; // an area made after the switch gets the sheet at once
    Styles::decorate(&later);
    EXPECT_EQ(later.styleSheet(), chrome.styleSheet());
}
