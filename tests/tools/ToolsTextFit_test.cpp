// The rip window, the camera and the cable show every caption whole at
// their own size, in each language and look (as the main window's test).
#include "app/Styles.h"
#include "support/FakeHost.h"
#include "support/FakeMediaPlayer.h"
#include "support/TestSupport.h"
#include "support/TextFitChecks.h"
#include "tools/CameraWidgets.h"
#include "tools/TFormCamCableF.h"
#include "tools/TFormCamF.h"
#include "tools/TFrmFileOrDevice_f.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

namespace {

class ToolsTextFit : public ::testing::TestWithParam<std::tuple<const char *, const char *>>
{
protected:
    TempProgramDir dir{true};
    ScriptedDialogs dialogs;
    FakePlayerFactory players;
    std::unique_ptr<FakeHost> host;

    void SetUp() override
    {
        ASSERT_TRUE(Styles::applyStyle(QString::fromLatin1(std::get<1>(GetParam()))));
        host = std::make_unique<FakeHost>(dir.path());
        host->code = QString::fromLatin1(std::get<0>(GetParam()));
    }
    // Shows `w` at its own size and lists what does not show whole (also a
    // window that had to grow wider than its own width).
    QStringList cutShort(QWidget &w)
    {
        const int ownWidth = w.width();
        w.show();
        QCoreApplication::sendPostedEvents();
        w.layout()->activate();
        QCoreApplication::sendPostedEvents();
        QStringList cut = textsCutShort(&w);
        // Labels that wrap: all their lines show.
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->isVisible() && l->wordWrap() && l->heightForWidth(l->width()) > l->height())
                cut << l->objectName() + QStringLiteral(": ") + l->text();
        if (w.width() > ownWidth)
            cut << QStringLiteral("the window grew to %1 px").arg(w.width());
        w.hide();
        return cut;
    }
};

} // namespace

TEST_P(ToolsTextFit, RipWindow)
{
    TFrmFileOrDevice_f w(*host);
    w.lbDvdpath->setText("/dev/sr0");
    w.Image1->show(); // the SUCCESS picture takes its room too
    EXPECT_EQ(cutShort(w).join(u'\n').toStdString(), "");
}

TEST_P(ToolsTextFit, CameraWithItsNotices)
{
    TFormCamF w(*host);
    for (const char *notice : {"CamCaptureFailed", "CamRecordingFailed", "CamStreamLost"}) {
        w.Label5->setText(host->LangText(notice));
        w.Label5->show();
        EXPECT_EQ(cutShort(w).join(u'\n').toStdString(), "") << notice;
    }
}

TEST_P(ToolsTextFit, CableWithItsSettingsOpenAndItsNotice)
{
    TFormCamCableF w(*host);
    w.JvRollOut1->setCollapsed(false);
    for (const char *notice : {"CableOpenFailed", "CableWaiting", "CableNoStream", "CableNoPicture"}) {
        QString text = host->LangText(notice);
        if (text.contains("%1")) // the longest address and port
            text = text.arg("255.255.255.255", "65535");
        w.Notice->setText(text);
        w.Notice->show();
        EXPECT_EQ(cutShort(w).join(u'\n').toStdString(), "") << notice;
    }
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndLooks, ToolsTextFit,
                         ::testing::Combine(::testing::Values("ENG", "HUN", "RO"),
                                            ::testing::Values("Ruby Graphite", "Windows")));
