/*
 * Restores a small window's controls from stored strings through restoreControls and logs which
 * change handlers ran. The tests pin down four rules: list rows are set without running handlers,
 * other controls run theirs only on a real change, bad rows fall back to row zero, and a step's
 * fix-up runs before the next step.
 */
#include "common/RadioGroup.h"
#include "common/SettingsRestore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// The controls of a small window, with a log of the handlers that ran.
struct Controls
{
    QWidget window;
    QComboBox *list = new QComboBox(&window);
    RadioGroup *radio = new RadioGroup(QStringLiteral("radio"), 1, &window);
    QCheckBox *check = new QCheckBox(&window);
    QLineEdit *text = new QLineEdit(&window);
    QSlider *slider = new QSlider(&window);
    QStringList ran;

    Controls()
    {
        list->addItems({"a", "b", "c"});
        radio->setItems({"x", "y"});
        radio->setItemIndex(0);
        slider->setRange(0, 100);
        // The list logs both its index change and its activation, so any handler run by restoring
        // the list would show up in ran.
        QObject::connect(list, &QComboBox::currentIndexChanged, [this] { ran << "list"; });
        QObject::connect(list, &QComboBox::activated, [this] { ran << "list"; });
        QObject::connect(radio, &RadioGroup::clicked, [this] { ran << "radio"; });
        QObject::connect(check, &QCheckBox::toggled, [this] { ran << "check"; });
        QObject::connect(text, &QLineEdit::textChanged, [this] { ran << "text"; });
        QObject::connect(slider, &QSlider::valueChanged, [this] { ran << "slider"; });
    }

    void restore(const QMap<QString, QString> &stored, std::function<void()> after = {})
    {
        // A key left out of the map reads as "0". The entries run in this order, which is also the
        // order their handlers land in ran. after is attached to the text step only.
        restoreControls([&](const QString &k) { return stored.value(k, "0"); },
                        {{"list", list, RestoreEntry::ListRow},
                         {"radio", radio, RestoreEntry::RadioRow},
                         {"check", check, RestoreEntry::Checked},
                         {"text", text, RestoreEntry::Text, after},
                         {"slider", slider, RestoreEntry::Position}});
    }
};

TEST(SettingsRestore, ListRowsAreSilentOthersRunTheirHandlers)
{
    Controls c;
    c.restore({{"list", "2"}, {"radio", "1"}, {"check", "-1"}, {"text", "hello"}, {"slider", "40"}});
    EXPECT_EQ(c.list->currentIndex(), 2);
    EXPECT_EQ(c.radio->itemIndex(), 1);
    // A stored -1 checks the box, while the bad values below leave it unchecked.
    EXPECT_TRUE(c.check->isChecked());
    EXPECT_EQ(c.text->text(), "hello");
    EXPECT_EQ(c.slider->value(), 40);
    EXPECT_EQ(c.ran, QStringList({"radio", "check", "text", "slider"}));
}

TEST(SettingsRestore, UnchangedValuesRunNoHandler)
{
    Controls c;
    c.text->setText("same");
    // Setting the text already logged a handler, so the log is cleared before the restore.
    c.ran.clear();
    c.restore({{"list", "0"}, {"radio", "0"}, {"check", "0"}, {"text", "same"}, {"slider", "0"}});
    EXPECT_TRUE(c.ran.isEmpty()) << c.ran.join(",").toStdString();
}

// 3 and 99 are past the three list rows and the two radio rows, yet valid for the box and the
// slider, so only the rows are checked for them.
struct BadValue
{
    const char *stored;
    bool number; // a whole number that is only out of range for the lists
};

class SettingsRestoreBad : public ::testing::TestWithParam<BadValue> {};

TEST_P(SettingsRestoreBad, BadRowsFallBackToRowZero)
{
    Controls c;
    c.list->setCurrentIndex(1);
    c.radio->setItemIndex(1);
    const QString v = GetParam().stored;
    c.restore({{"list", v}, {"radio", v}, {"check", v}, {"slider", v}});
    EXPECT_EQ(c.list->currentIndex(), 0);
    EXPECT_EQ(c.radio->itemIndex(), 0);
    if (!GetParam().number) {
        EXPECT_FALSE(c.check->isChecked());
        EXPECT_EQ(c.slider->value(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsRestoreBad,
                         ::testing::Values(BadValue{"3", true}, BadValue{"99", true},
                                           BadValue{"-1x", false}, BadValue{"abc", false},
                                           BadValue{"", false}, BadValue{"1.5", false}));

TEST(SettingsRestore, NegativeRowFallsBackToRowZero)
{
    Controls c;
    c.list->setCurrentIndex(2);
    // -1 is a whole number but no row, and it too gives row zero rather than an empty selection.
    c.restore({{"list", "-1"}});
    EXPECT_EQ(c.list->currentIndex(), 0);
}

TEST(SettingsRestore, FixUpRunsRightAfterItsStep)
{
    Controls c;
    QStringList seen;
    c.restore({{"text", ""}, {"slider", "7"}}, [&] {
        seen << QString("text=%1 slider=%2").arg(c.text->text()).arg(c.slider->value());
        if (c.text->text().isEmpty())
            c.text->setText("0");
    });
    // The slider still shows 0 when the fix-up runs, so after runs right after the text step and
    // before the slider gets 7. The text was already empty, so restoring it changed nothing, and
    // the fix-up sets "0".
    EXPECT_EQ(seen, QStringList({"text= slider=0"}));
    EXPECT_EQ(c.text->text(), "0");
}

} // namespace
