// At the default window size every list shows its longest row, every tool
// bar caption and every status text shows whole, in each language.
#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"
#include "support/TestSupport.h"
#include "support/TextFitChecks.h"

#include <QComboBox>
#include <QGroupBox>
#include <QScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QToolButton>

namespace {

// Each language in each look (the looks differ in paddings and frames).
class TextFit : public ::testing::TestWithParam<std::tuple<const char *, const char *>>
{
protected:
    TempProgramDir dir{true};
    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmVelantrix_f> w;
    const char *language() const { return std::get<0>(GetParam()); }

    void SetUp() override
    {
        ASSERT_TRUE(Styles::applyStyle(QString::fromLatin1(std::get<1>(GetParam()))));
        dir.writeFile("velantrix.ini", QByteArray("[Settings]\nMyLang=") + language() + "\n");
        w = std::make_unique<TFrmVelantrix_f>();
        w->show();
        QCoreApplication::sendPostedEvents();
        w->layout()->activate();
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

TEST_P(TextFit, ListsShowTheirLongestRow)
{
    ASSERT_EQ(w->LangCode, language());
    // never narrower than the client area of 892 x 422
    EXPECT_GE(w->centralWidget()->width(), 892);
    for (QComboBox *c : {w->CmbVideoBeallitas, w->CbFps, w->vbr, w->CbSampler, w->ComboBoxRotate, w->bitrate,
                         w->sample, w->CmbBastBoost, w->CbDaeabol}) {
        const QString row = widestRow(c);
        EXPECT_LE(c->fontMetrics().horizontalAdvance(row), textRoom(c))
            << c->objectName().toStdString() << ": \"" << row.toStdString() << "\" in " << c->width();
    }
}

TEST_P(TextFit, ToolBarCaptionsShowWhole)
{
    for (QToolButton *b : {w->ToolButton1, w->Konvertal, w->ToolButton2, w->ToolButton6, w->ToolButton7,
                           w->BtDvdRip, w->ToolButton9, w->ToolButton12}) {
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString() << ": " << b->text().toStdString();
        EXPECT_LE(b->sizeHint().height(), b->height()) << b->objectName().toStdString();
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    }
}

TEST_P(TextFit, StatusTextsShowWhole)
{
    const QString texts[3] = {
        w->LangText("BetoltottElemekSzama") + ": 9999",
        w->LangText("VarakozoElemekSzama") + ": 9999",
        w->LangText("FeldolgozasAlatt") + ": " + "holiday at the lake 2026-08-14.mp4",
    };
    for (int i = 0; i < 3; ++i) {
        w->setStatusPanel(i, texts[i]);
        QLabel *panel = w->statusPanels[i];
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(texts[i]), panel->contentsRect().width())
            << i << ": " << texts[i].toStdString();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_LE(panel->geometry().right(), w->StatusBar1->width()) << i;
        if (i > 0) { // side by side, left to right
            EXPECT_GT(panel->geometry().left(), w->statusPanels[i - 1]->geometry().right()) << i;
        }
    }
}

TEST_P(TextFit, GroupTitlesShowWhole)
{
    for (int page = 0; page < w->PageControl1->count(); ++page) {
        w->PageControl1->setCurrentIndex(page); // a page is laid out when it shows
        QCoreApplication::sendPostedEvents();
        w->PageControl1->widget(page)->layout()->activate();
    for (QGroupBox *g : w->PageControl1->widget(page)->findChildren<QGroupBox *>()) {
        if (g->title().isEmpty())
            continue;
        EXPECT_TRUE(groupTitleFits(g)) << g->objectName().toStdString() << ": " << g->title().toStdString();
    }
    }
}

TEST_P(TextFit, CutHelpButtonShowsItsMark)
{
    EXPECT_TRUE(w->SpeedButton2->isVisible());
    EXPECT_GE(w->SpeedButton2->width(), w->SpeedButton2->sizeHint().width());
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndLooks, TextFit,
                         ::testing::Combine(::testing::Values("ENG", "HUN", "RO"),
                                            ::testing::Values("Ruby Graphite", "Windows")));

// A language chosen while the program runs gets the room its texts need.
TEST(TextFitSwitch, SwitchingTheLanguageKeepsEveryTextWhole)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    ASSERT_TRUE(Styles::applyStyle("Ruby Graphite"));
    TFrmVelantrix_f w;
    w.show();
    for (void (TFrmVelantrix_f::*choose)() : {&TFrmVelantrix_f::HUNClick, &TFrmVelantrix_f::Romanian1Click}) {
        (w.*choose)();
        QCoreApplication::sendPostedEvents();
        w.layout()->activate();
        for (QToolButton *b : {w.ToolButton1, w.ToolButton6, w.ToolButton12}) {
            EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
            EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        }
        const QString count = w.LangText("BetoltottElemekSzama") + ": 9999";
        EXPECT_LE(w.statusPanels[0]->fontMetrics().horizontalAdvance(count), w.statusPanels[0]->contentsRect().width())
            << count.toStdString();
    }
}
