// The conversion engine's handlers and its settings (output place, logo,
// still frame, expert mode).
#include "app/TFrmVelantrix_f.h"

#include "common/DialogService.h"
#include "common/ProcessRunner.h"
#include "common/RadioGroup.h"
#include "core/ConversionCommands.h"
#include "core/ConversionQueue.h"
#include "core/Presets.h"
#include "core/TFrKezelorekordF.h"
#include "platform/ToolLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QToolButton>

#include <optional>

namespace {

const QString kLogoFilter = QStringLiteral(
    "támogatott képformátumok (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp");

// The chosen preset's output extension: each preset row carries its
// record's Extension as the row's data.
QString presetExtension(const QComboBox *presets)
{
    return presets->currentData().value<TVideoAudioCodecs>().Extension;
}

// The chosen rotation's transpose value, carried as the rotation row's data.
QString transposeValue(const QComboBox *rotations)
{
    return rotations->currentData().value<TRotateVideo>().TransposeValue;
}

QSize pictureSize(const QLabel *image)
{
    const QPixmap picture = image->pixmap();
    return picture.isNull() ? QSize(0, 0) : picture.size();
}

// Shows the logo preview's picture size as its hint whenever the mouse moves
// over it or leaves it.
class LogoSizeHint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
            if (auto *image = qobject_cast<QLabel *>(watched)) {
                const QSize size = pictureSize(image);
                image->setToolTip(QStringLiteral("Méret: %1 X %2").arg(size.width()).arg(size.height()));
            }
        }
        return false;
    }
};

// Byte copy of `source` to `target`; a picture that is already that file is
// left alone.
void copyLogo(const QFileInfo &source, const QFileInfo &target)
{
    if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath())
        return;
    QFile in(source.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly) || !QDir().mkpath(target.absolutePath()))
        return;
    QSaveFile out(target.absoluteFilePath());
    if (out.open(QIODevice::WriteOnly) && out.write(in.readAll()) == in.size())
        out.commit();
}

void parkBannerOnce(TFrmVelantrix_f &w)
{
    if (w.Image1->parentWidget() != w.PnAlso)
        w.parkBanner();
}

struct EncoderRun
{
    bool started = false;
    bool succeeded = false; // started, ended by itself with exit code 0
    QString failure;        // the log line for a run that did not succeed
};

// One encoder run with the item's log showing its output.
EncoderRun runEncoder(TFrmVelantrix_f &w, const QPointer<TFrKezelorekordF> &frame,
                      const QStringList &args)
{
    std::unique_ptr<ProcessRunner> runner = w.encoderRunnerFactory
                                                ? w.encoderRunnerFactory()
                                                : std::make_unique<ProcessRunner>(999);
    QPointer<QPlainTextEdit> log = frame ? frame->log : nullptr;
    runner->setChunkHandler([log](const QString &chunk) {
        if (!log)
            return;
        const MemoChunk memo = memoChunk(chunk);
        log->setToolTip(memo.hint);
        log->setPlainText(memo.text);
    });
    QString program = findTool(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        program = w.ProgramDir + QStringLiteral("ffmpeg");

    w.EncoderProcess = runner.get();
    EncoderRun run;
    run.started = runner->run(program, args);
    w.EncoderProcess = nullptr;

    run.succeeded = runner->succeeded();
    if (!run.started)
        run.failure = QStringLiteral("ffmpeg could not be started: %1").arg(runner->errorString());
    else if (runner->crashed())
        run.failure = QStringLiteral("ffmpeg ended abnormally.");
    else if (runner->exitCode() != 0)
        run.failure = QStringLiteral("ffmpeg ended with an error (exit code %1).").arg(runner->exitCode());
    return run;
}

bool isUsableOutput(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

void TFrmVelantrix_f::setupEngineHandlers()
{
    connect(Button5, &QPushButton::clicked, this, &TFrmVelantrix_f::Button5Click);
    connect(RbKonvertaltMappa, &RadioGroup::clicked, this, &TFrmVelantrix_f::RbKonvertaltMappaClick);
    connect(TeMyVideoDir, &QLineEdit::textChanged, this, &TFrmVelantrix_f::TeMyVideoDirChange);
    connect(Logo, &RadioGroup::clicked, this, &TFrmVelantrix_f::LogoClick);
    connect(Button6, &QPushButton::clicked, this, &TFrmVelantrix_f::Button6Click);
    connect(EdLogoPath, &QLineEdit::textChanged, this, &TFrmVelantrix_f::EdLogoPathChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmVelantrix_f::SpeedButton1Click);
    connect(ChBKeplopas, &QCheckBox::toggled, this, &TFrmVelantrix_f::ChBKeplopasClick);
    connect(EdKeplopas, &QLineEdit::textChanged, this, &TFrmVelantrix_f::EdKeplopasChange);
    connect(ChEnabledExpertMode, &QCheckBox::toggled, this, &TFrmVelantrix_f::ChEnabledExpertModeClick);
    connect(TeExpertcmd, &QLineEdit::textChanged, this, &TFrmVelantrix_f::TeExpertcmdChange);
    connect(EdExpertExtens, &QLineEdit::textChanged, this, &TFrmVelantrix_f::EdExpertExtensChange);
    Image2->installEventFilter(new LogoSizeHint(Image2));
}

// ---- the conversion procedure ----

void TFrmVelantrix_f::KonvertalClick()
{
    // While an aborted or closing pass winds down, a request starts nothing
    // and must not lift the stop.
    if (EncoderProcess && m_passStopped)
        return;
    struct Depth
    {
        TFrmVelantrix_f &w;
        explicit Depth(TFrmVelantrix_f &win) : w(win) { ++w.m_passDepth; }
        ~Depth()
        {
            if (--w.m_passDepth == 0)
                w.m_passStopped = false;
        }
    } depth(*this);

    // Items whose encoder failed are not tried again in this pass.
    QSet<QString> failedThisPass;
    PassStep step = convertNextItem(failedThisPass);
    if (step != PassStep::Next)
        return;
    while (step == PassStep::Next)
        step = convertNextItem(failedThisPass);
    // A setting changed during the run may refuse the next item; the pass
    // still ends as every pass does, without the last item's status texts.
    if (step == PassStep::Refused)
        endPass();
}

TFrmVelantrix_f::PassStep TFrmVelantrix_f::convertNextItem(QSet<QString> &failedThisPass)
{
    const bool expert = ChEnabledExpertMode->isChecked();

    // The logo must fit into the chosen output size.
    if (Logo->itemIndex() != 0 && !expert
        && !logoFitsOutputSize(CbSampler->currentText(), logoPictureSize())) {
        restoreBanner();
        dialogs().message(this, LangText(QStringLiteral("LogoKepMereteNagyobb")));
        return PassStep::Refused;
    }
    // The list area holds only item frames while it is walked.
    parkBannerOnce(*this);
    if (CmbVideoBeallitas->currentIndex() <= 0 && !expert) {
        restoreBanner();
        dialogs().message(this, LangText(QStringLiteral("VideoKodekNemLettKivalasztva")));
        return PassStep::Refused;
    }
    const bool toChosenFolder = RbKonvertaltMappa->itemIndex() == 1;
    if (toChosenFolder && TeMyVideoDir->text().trimmed().isEmpty()) {
        restoreBanner();
        dialogs().message(this, LangText(QStringLiteral("KimenetiMappaUres")));
        return PassStep::Refused;
    }
    if (expert && !isSafeOutputExtension(EdExpertExtens->text())) {
        restoreBanner();
        dialogs().message(this, LangText(QStringLiteral("KimenetiKiterjesztesHibas")));
        return PassStep::Refused;
    }

    // Pick the item: the newest unfinished visible one, or the requested one.
    const QList<TFrKezelorekordF *> frames = itemFrames();
    QList<QueueEntry> entries;
    for (TFrKezelorekordF *f : frames) {
        const bool visible = !f->isHidden();
        if (visible) {
            f->BtKonvertal->setEnabled(false);
            f->BtOsszehasonlit->setEnabled(false);
            f->BtDelRecord->setEnabled(false);
            Konvertal->setEnabled(false);
        }
        entries << QueueEntry{f->objectName(), visible,
                              f->ItemFinished || failedThisPass.contains(f->objectName())};
    }
    const QueueChoice choice = chooseQueueItem(entries, RequestedItemName);
    if (choice.waiting >= 0)
        setStatusPanel(1, LangText(QStringLiteral("VarakozoElemekSzama")) + QStringLiteral(": ")
                              + QString::number(choice.waiting));
    if (choice.candidate < 0) {
        enableItemButtons();
        endPass();
        return PassStep::Ended;
    }
    const QPointer<TFrKezelorekordF> frame = frames[choice.candidate];
    const QString itemName = frame->objectName();

    // Names and arguments.
    const QString source = QFileInfo(frame->SourcePath).absoluteFilePath();
    const QString extension = expert ? EdExpertExtens->text() : presetExtension(CmbVideoBeallitas);
    const QString output =
        convertedOutputPath(source, toChosenFolder ? TeMyVideoDir->text() : QString(), extension);
    frame->ConvertedPath = output;

    const bool rotated = ComboBoxRotate->currentIndex() > 0;
    const QString logoPath = EdLogoPath->text();
    QStringList filter;
    if (!logoPath.trimmed().isEmpty() && Logo->itemIndex() == 1 && QFileInfo(logoPath).isFile()
        && !expert)
        filter = logoFilterArguments(logoForEncoder(ProgramDir, logoPath), rotated);
    else if (rotated)
        filter = rotationFilterArguments(transposeValue(ComboBoxRotate));
    const QStringList args = fillCommandArguments(
        expert ? TeExpertcmd->text() : frame->CommandTemplate, source, output, filter,
        expert ? std::nullopt : std::optional(CutValues{EditStartCut->text(), EditEndCut->text()}));

    // A request that arrives while the encoder runs ends the running
    // encoder and starts nothing itself.
    if (EncoderProcess) {
        m_interruptedByRequest = true;
        EncoderProcess->stop();
        enableItemButtons();
        endPass();
        return PassStep::Ended;
    }

    // Run the item. The hold keeps a list cleared during the run from
    // freeing the frame under this loop; it is freed once the hold goes.
    std::optional<TFrKezelorekordF::BusyHold> hold(std::in_place, frame.data());
    frame->StartProgress();
    setStatusPanel(2, LangText(QStringLiteral("FeldolgozasAlatt")) + QStringLiteral(": ")
                          + QFileInfo(source).fileName());
    restoreBanner();

    TUsageStat record;
    record.VCodec = CmbVideoBeallitas->currentText();
    record.OutputPath = output;
    record.DisplaySize = CbSampler->currentText();
    record.starttime = usageTimeNow();

    m_interruptedByRequest = false;
    const EncoderRun main = runEncoder(*this, frame, args);
    const bool interrupted = m_interruptedByRequest;
    m_interruptedByRequest = false;

    record.endtime = usageTimeNow();
    record.StartCounter = QString::number(StartCounter);
    record.Bitrate = vbr->currentText();
    UsageList.append(record);

    parkBannerOnce(*this);

    const bool aborted = ConversionAborted;
    const bool converted = main.succeeded && isUsableOutput(output);
    // The still frame: also after an abort, never from a file cut off by
    // another item's request or from a failed run.
    if (ChBKeplopas->isChecked() && !expert && !interrupted && (converted || aborted)
        && isUsableOutput(output)) {
        bool ok = false;
        const int second = EdKeplopas->text().toInt(&ok);
        const EncoderRun still = runEncoder(*this, frame, stillFrameArguments(output, ok && second > 0 ? second : 1));
        if (!still.succeeded && frame && !still.failure.isEmpty())
            frame->log->appendPlainText(still.failure);
    }

    if (frame) {
        frame->KeszProgress();
        if (!frame->isHidden()) { // an item removed during its run stays removed
            if (ConversionAborted || interrupted) {
                frame->ItemFinished = false;
                frame->Image1->hide();
            } else if (!converted) {
                frame->ItemFinished = false;
                frame->Image1->hide();
                failedThisPass.insert(itemName);
                frame->log->appendPlainText(
                    (main.failure.isEmpty() ? QStringLiteral("ffmpeg made no output file.") : main.failure)
                    + QStringLiteral(" The item is not converted."));
            } else {
                frame->ItemFinished = true;
                frame->Image1->show();
            }
        }
    }
    hold.reset();
    ConversionAborted = false;

    enableItemButtons();

    // Go on with the next item unless one item was requested or the pass
    // was stopped.
    bool anyLeft = false;
    for (TFrKezelorekordF *f : itemFrames())
        if (!f->ItemFinished && !f->isHidden() && !failedThisPass.contains(f->objectName()))
            anyLeft = true;
    if (anyLeft && RequestedItemName.isEmpty() && !m_passStopped)
        return PassStep::Next;
    endPass();
    return PassStep::Ended;
}

void TFrmVelantrix_f::enableItemButtons()
{
    for (TFrKezelorekordF *f : itemFrames()) {
        f->BtKonvertal->setEnabled(true);
        f->BtDelRecord->setEnabled(true);
        f->BtOsszehasonlit->setEnabled(true);
    }
    Konvertal->setEnabled(true);
}

void TFrmVelantrix_f::endPass()
{
    RequestedItemName.clear();
    setStatusPanel(1, QString());
    setStatusPanel(2, QString());
    restoreBanner();
}

bool TFrmVelantrix_f::encoderRunning() const { return EncoderProcess != nullptr; }

QSize TFrmVelantrix_f::logoPictureSize() const { return pictureSize(Image2); }

void TFrmVelantrix_f::terminateEncoder()
{
    if (!EncoderProcess)
        return;
    m_passStopped = true;
    EncoderProcess->stop();
}

// ---- abort and convert again ----

void TFrmVelantrix_f::ToolButton2Click()
{
    if (!encoderRunning())
        return; // nothing to abort: leave no stop behind for the next pass
    ConversionAborted = true;
    terminateEncoder();
    RequestedItemName = QStringLiteral("stop");
    Konvertal->setEnabled(true);
}

void TFrmVelantrix_f::ToolButton6Click()
{
    RequestedItemName.clear();
    parkBannerOnce(*this);
    for (TFrKezelorekordF *f : itemFrames()) {
        if (f->isHidden())
            continue;
        f->StartProgress();
        f->KeszProgress();
        f->Image1->hide();
        f->ItemFinished = false;
    }
    if (!encoderRunning())
        KonvertalClick();
}

// ---- output place ----

void TFrmVelantrix_f::Button5Click()
{
    const QString folder = dialogs().chooseFolder(this, QStringLiteral("Select directory"));
    if (folder.isEmpty())
        return;
    TeMyVideoDir->setText(folder);
    WriteSetting(QStringLiteral("TeMyVideoDir->Text"), folder);
}

void TFrmVelantrix_f::RbKonvertaltMappaClick()
{
    WriteSetting(QStringLiteral("RbKonvertaltMappa->ItemIndex"),
                 QString::number(RbKonvertaltMappa->itemIndex()));
}

void TFrmVelantrix_f::TeMyVideoDirChange()
{
    WriteSetting(QStringLiteral("TeMyVideoDir->Text"), TeMyVideoDir->text());
}

// ---- logo ----

void TFrmVelantrix_f::LogoClick()
{
    WriteSetting(QStringLiteral("Logo->ItemIndex"), QString::number(Logo->itemIndex()));
}

void TFrmVelantrix_f::Button6Click()
{
    const QString name =
        dialogs().openFiles(this, QString(), qtFileFilter(kLogoFilter), false).value(0);
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return;
    Image2->setPixmap(QPixmap(name));
    EdLogoPath->setText(name);
    dialogs().message(this, LangText(QStringLiteral("HaKesobbModositaniSzeretneAKepet")));
}

void TFrmVelantrix_f::EdLogoPathChange()
{
    const QString path = EdLogoPath->text();
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isFile()) {
        const QPixmap picture(path);
        Image2->setPixmap(picture);
        if (!picture.isNull())
            copyLogo(info, QFileInfo(logoCopyPath(ProgramDir, path)));
    }
    WriteSetting(QStringLiteral("EdLogoPath->Text"), path);
}

void TFrmVelantrix_f::SpeedButton1Click()
{
    dialogs().message(this, LangText(QStringLiteral("logohelp")));
}

// ---- still frame ----

void TFrmVelantrix_f::ChBKeplopasClick()
{
    WriteSetting(QStringLiteral("ChBKeplopas->Checked"), SettingsStore::checkedText(ChBKeplopas->isChecked()));
}

void TFrmVelantrix_f::EdKeplopasChange()
{
    bool ok = false;
    const int second = EdKeplopas->text().toInt(&ok);
    if (ok && second > 0)
        WriteSetting(QStringLiteral("EdKeplopas->Text"), EdKeplopas->text());
    else
        EdKeplopas->setText(QStringLiteral("1")); // runs this handler again, which stores "1"
}

// ---- expert mode ----

void TFrmVelantrix_f::ChEnabledExpertModeClick()
{
    WriteSetting(QStringLiteral("ChEnabledExpertMode->Checked"), SettingsStore::checkedText(ChEnabledExpertMode->isChecked()));
}

void TFrmVelantrix_f::TeExpertcmdChange()
{
    WriteSetting(QStringLiteral("TeExpertcmd->Text"), TeExpertcmd->text());
}

void TFrmVelantrix_f::EdExpertExtensChange()
{
    WriteSetting(QStringLiteral("EdExpertExtens->Text"), EdExpertExtens->text());
}
