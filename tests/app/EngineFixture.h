#pragma once
#include "app/TFrmVelantrix_f.h"
#include "common/RadioGroup.h"
#include "core/Presets.h"
#include "core/TFrKezelorekordF.h"
#include "support/FakeProcessJob.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

// What a log box shows as it stands: each line wholly in view, as far as
// the box's width reaches (its lines do not wrap).
inline QStringList visibleLines(QPlainTextEdit *log)
{
    const QSize view = log->viewport()->size();
    QStringList lines;
    for (QTextBlock block = log->document()->firstBlock(); block.isValid(); block = block.next()) {
        const QRect at = log->cursorRect(QTextCursor(block));
        if (at.top() < 0 || at.bottom() >= view.height())
            continue;
        const int y = at.center().y();
        const int from = log->cursorForPosition(QPoint(0, y)).position() - block.position();
        const int to = log->cursorForPosition(QPoint(view.width() - 1, y)).position() - block.position();
        lines << block.text().mid(from, to - from);
    }
    return lines;
}

// An encoder template of the form the presets write.
inline const QString kMp4Template = QStringLiteral(
    "\t    \t-y -i <input_file> \t\t-vcodec mpeg4 \t\t-b 900k  \t\t-r 25 \t\t -acodec aac   "
    "-vsync 1 -async 1  \t\t -ab 128k \t\t -ar 44100 \t\t-ac 2 \t\t \t\t \t\t \t\t \t\t"
    "<logo_string> \t\t<output_file>  \t");

// The main window with a temporary program folder, scripted dialogs and a
// folder for the media of one test.
class EngineWindowTest : public ::testing::Test
{
protected:
    TempProgramDir programDir{true};
    ScriptedDialogs dialogs;
    QTemporaryDir media;
    std::unique_ptr<TFrmVelantrix_f> w;

    void SetUp() override { w = std::make_unique<TFrmVelantrix_f>(); }
    void TearDown() override { w.reset(); }

    QString mediaPath(const QString &name) const { return media.path() + u'/' + name; }

    // Lists a file (made if missing) and gives its frame the template.
    TFrKezelorekordF *addItem(const QString &name, const QString &commandTemplate = kMp4Template)
    {
        const QString path = mediaPath(name);
        if (!QFile::exists(path)) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("source");
        }
        w->AddFileToList(path);
        TFrKezelorekordF *frame = w->itemFrames().last();
        w->List->setCommandTemplate(frame->objectName(), commandTemplate);
        return frame;
    }

    // A preset row carrying its output extension, chosen.
    void choosePreset(const QString &extension = QStringLiteral("mp4"))
    {
        // the first preset row that makes this extension
        for (int row = 1; row < w->CmbVideoBeallitas->count(); ++row)
            if (w->CmbVideoBeallitas->itemData(row).value<TVideoAudioCodecs>().Extension == extension) {
                w->CmbVideoBeallitas->setCurrentIndex(row);
                return;
            }
        FAIL() << "no preset makes " << extension.toStdString();
    }

    // Chooses a preset row by its label, as the user does.
    void choosePresetNamed(const QString &label)
    {
        const int row = w->CmbVideoBeallitas->findText(label);
        ASSERT_GT(row, 0) << label.toStdString();
        w->CmbVideoBeallitas->setCurrentIndex(row);
        emit w->CmbVideoBeallitas->activated(row);
    }

    void chooseFrameRate(const QString &rate)
    {
        const int row = w->CbFps->findText(rate);
        ASSERT_GE(row, 0) << rate.toStdString();
        w->CbFps->setCurrentIndex(row);
        emit w->CbFps->activated(row);
    }

    void chooseRotation(const QString &transposeValue)
    {
        for (int row = 1; row < w->ComboBoxRotate->count(); ++row)
            if (w->ComboBoxRotate->itemData(row).value<TRotateVideo>().TransposeValue == transposeValue) {
                w->ComboBoxRotate->setCurrentIndex(row);
                return;
            }
        FAIL() << "no rotation " << transposeValue.toStdString();
    }

    void chooseOutputSize(const QString &size)
    {
        int row = w->CbSampler->findText(size);
        if (row < 0) {
            w->CbSampler->addItem(size);
            row = w->CbSampler->count() - 1;
        }
        w->CbSampler->setCurrentIndex(row);
    }

    void useExpertMode(const QString &cmd = QStringLiteral(" -y -i <input_file> <logo_string> <output_file> "),
                       const QString &extension = QStringLiteral("mp4"))
    {
        w->TeExpertcmd->setText(cmd);
        w->EdExpertExtens->setText(extension);
        w->ChEnabledExpertMode->setChecked(true);
    }

    // The convert button, awaited to the pass's end.
    void convert() { QCoro::waitFor(w->KonvertalClick()); }
    void convertAgain() { QCoro::waitFor(w->ToolButton6Click()); }
    // Awaits the end of a pass that a click started (none: returns at once).
    void awaitPassEnd()
    {
        if (w->Engine->passRunning())
            QCoro::waitFor(qCoro(w->Engine, &ConversionEngine::passEnded));
    }

    static bool isDone(TFrKezelorekordF *f) { return f->item().ItemFinished() && !f->Image1()->isHidden(); }
    static bool isToDo(TFrKezelorekordF *f) { return !f->item().ItemFinished() && f->Image1()->isHidden(); }
    bool bannerInList() const { return w->Image1->parentWidget() == w->listArea; }
};
