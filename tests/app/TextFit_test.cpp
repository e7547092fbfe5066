// At the default window size every list shows its longest row, every tool
// bar caption and every status text shows whole, in each language.
#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"
#include "common/Application.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/TItemFrame_f.h"
#include "downloader/TListRecord.h"
#include "downloader/TMain_f.h"
#include "support/ProgramSupport.h"
#include "support/TestSupport.h"
#include "support/TextFitChecks.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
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
    ASSERT_EQ(w->Host.LangCode, language());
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

// The downloader window at its own size, opened from a main window in each
// language and look: every text of its item frames shows whole, a title too
// long for its room is the frame's tooltip, and two whole frames show.
TEST_P(TextFit, DownloaderFramesShowTheirTextsWhole)
{
    UserFolders user;
    const QString out = user.dir.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    user.params()->SaveParam("EditDestDir", out);
    writeFakeYtDlp(dir);
    dir.writeFile("ids.txt", "short\nlong\nwide\n");
    const QString longTitle = "A" + QString(300, 'x') + " [long]"; // no blank to wrap at
    const QString wideTitle = QStringList(QList<QString>(60, "word")).join(' ');
    dir.writeFile("meta-long.txt", "\"" + longTitle.toUtf8() + "\"\n\"http://media.invalid/l.mp4\"\n\"\"\n\"l.mp4\"\n");
    dir.writeFile("meta-wide.txt", "\"" + wideTitle.toUtf8() + "\"\n\"http://media.invalid/w.mp4\"\n\"\"\n\"w.mp4\"\n");
    {
        TMain_f d(&w->Host, nullptr, [&user] { return user.params().release(); }, dlnaNotInstalled());
        d.show();
        d.EditVideoUrl->setText("http://127.0.0.1:9/list");
        QCoro::waitFor(d.ButtonExecClick());
        ASSERT_EQ(d.frames().size(), 3) << d.mmLog->toPlainText().toStdString();
        QCoreApplication::sendPostedEvents();
        d.layout()->activate();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(d.size(), QSize(755, 442));

        EXPECT_EQ(textsCutShort(&d).join("; "), "");
        // Two whole frames in the workspace.
        const QRect view = d.ScrDetais->viewport()->rect();
        for (TItemFrame_f *frame : d.frames().mid(0, 2)) {
            const QRect at(frame->mapTo(d.ScrDetais->viewport(), QPoint(0, 0)), frame->size());
            EXPECT_TRUE(view.contains(at)) << frame->objectName().toStdString() << " at "
                                           << at.y() << "+" << at.height() << " in " << view.height();
        }

        const QStringList statuses = {"Download complett", "Download failed", "Conversion ok", "Conversion failed"};
        for (TItemFrame_f *frame : d.frames()) {
            SCOPED_TRACE(frame->objectName().toStdString());
            for (const QString &status : statuses) {
                frame->FrameStatus->setText(status);
                EXPECT_EQ(textsCutShort(frame).join("; "), "") << status.toStdString();
            }
            // The title: each line within the label, no more lines than fit,
            // and the whole title in the tooltip.
            QLabel *title = frame->LbTitle;
            const QStringList lines = title->text().split('\n');
            for (const QString &line : lines)
                EXPECT_LE(title->fontMetrics().horizontalAdvance(line), title->contentsRect().width())
                    << line.toStdString();
            EXPECT_LE(title->heightForWidth(title->width()), title->contentsRect().height())
                << title->text().toStdString();
            EXPECT_EQ(QTextDocumentFragment::fromHtml(frame->toolTip()).toPlainText(), frame->ListRecord()->title);
        }
        EXPECT_EQ(d.frames()[0]->LbTitle->text(), "Title short"); // a title that fits stays as it is
        // A title with blanks is broken at its blanks and cut only at its end.
        QString shown = d.frames()[2]->LbTitle->text();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        shown.replace('\n', ' ').chop(1);
        EXPECT_TRUE(wideTitle.startsWith(shown.trimmed())) << shown.toStdString();
        // The other settings pages show their texts whole too.
        for (int page = 1; page < d.PageControlSetup->count(); ++page) {
            d.PageControlSetup->setCurrentIndex(page);
            QCoreApplication::sendPostedEvents();
            d.layout()->activate();
            EXPECT_EQ(textsCutShort(&d).join("; "), "") << page;
        }
        d.close();
        settleJobs();
    }
    Application::setExceptionHandler({});
}
