// The conversion engine's handlers and its settings (output place, logo,
// still frame, expert mode).
#include "app/TFrmVelantrix_f.h"

#include "common/DialogService.h"
#include "common/HandlerTask.h"
#include "common/RadioGroup.h"
#include "common/SafeFileWrite.h"
#include "core/ConversionCommands.h"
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

bool sameBytes(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

// Byte copy of `source` to `target`; a picture that is already that file is
// left alone. Returns "" when the copy is in place, else the reason; then a
// copy of another picture by that name is removed, so that the encoder takes
// the chosen picture itself and not a stale one.
QString copyLogo(const QFileInfo &source, const QFileInfo &target)
{
    if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath())
        return QString();
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("the folder %1 cannot be made").arg(target.absolutePath());
    const QString reason = copyFileSafely(source.absoluteFilePath(), target.absoluteFilePath());
    if (!reason.isEmpty() && target.isFile()
        && !sameBytes(source.absoluteFilePath(), target.absoluteFilePath()))
        QFile::remove(target.absoluteFilePath());
    return reason;
}

} // namespace

void TFrmVelantrix_f::setupEngineHandlers()
{
    List = new ConversionList(this);
    Engine = new ConversionEngine(Host, *List, *this, this);
    showEngineProgress();
    connect(Button5, &QPushButton::clicked, this, &TFrmVelantrix_f::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFrmVelantrix_f::Button6Click);
    connect(EdLogoPath, &QLineEdit::textChanged, this, &TFrmVelantrix_f::EdLogoPathChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmVelantrix_f::SpeedButton1Click);
    connect(EdKeplopas, &QLineEdit::textChanged, this, &TFrmVelantrix_f::EdKeplopasChange);
    Image2->installEventFilter(new LogoSizeHint(Image2));
}

// ---- the conversion procedure (the pass lives in core/ConversionEngine) ----

void TFrmVelantrix_f::showEngineProgress()
{
    connect(List, &ConversionList::itemChanged, this, [this](const QString &name) {
        TFrKezelorekordF *frame = frameOf(name);
        const ConversionItem *item = List->item(name);
        if (frame && item)
            frame->showItem(*item);
    });
    connect(List, &ConversionList::buttonsLockedChanged, this, [this](const QString &name, bool locked) {
        if (TFrKezelorekordF *frame = frameOf(name))
            frame->setButtonsLocked(locked);
    });
    // A list cleared during the run hides the running frame and frees it
    // only once the run has ended.
    connect(Engine, &ConversionEngine::started, this, [this](const QString &name) {
        m_runHolds.insert(name, std::make_shared<TFrKezelorekordF::BusyHold>(frameOf(name)));
    });
    connect(Engine, &ConversionEngine::finished, this, [this](const QString &name) {
        const auto hold = m_runHolds.take(name);
        if (hold && hold->frame())
            hold->frame()->KeszProgress(); // also a frame removed during its run
    });
    connect(Engine, &ConversionEngine::statusText, this, &TFrmVelantrix_f::setStatusPanel);
    connect(Engine, &ConversionEngine::listWalk, this, [this](bool walking) {
        if (!walking)
            restoreBanner();
        else if (!bannerParked())
            parkBanner();
    });
    connect(Engine, &ConversionEngine::refused, this,
            [this](const QString &key) { dialogs().message(this, LangText(key)); });
    connect(Engine, &ConversionEngine::convertEnabled, Konvertal, &QToolButton::setEnabled);
}

QCoro::Task<> TFrmVelantrix_f::KonvertalClick()
{
    co_await Engine->convert();
}

void TFrmVelantrix_f::startPass(QCoro::Task<> task)
{
    startHandler(this, std::move(task), [this] { Engine->releaseButtons(); });
}

ConversionSettings TFrmVelantrix_f::conversionSettings() const
{
    ConversionSettings s;
    s.expert = ChEnabledExpertMode->isChecked();
    s.presetChosen = CmbVideoBeallitas->currentIndex() > 0;
    s.logoChoice = Logo->itemIndex();
    s.logoPath = EdLogoPath->text();
    s.logoForEncoder = logoForEncoder(Host.ProgramDir, s.logoPath);
    s.logoPicture = logoPictureSize();
    s.outputSize = CbSampler->currentText();
    s.toChosenFolder = RbKonvertaltMappa->itemIndex() == 1;
    s.outputFolder = TeMyVideoDir->text();
    s.extension = s.expert ? EdExpertExtens->text() : presetExtension(CmbVideoBeallitas);
    s.rotated = ComboBoxRotate->currentIndex() > 0;
    s.transposeValue = transposeValue(ComboBoxRotate);
    s.expertCommand = TeExpertcmd->text();
    if (!s.expert)
        s.cut = CutValues{EditStartCut->text(), EditEndCut->text()};
    s.stillFrame = ChBKeplopas->isChecked();
    bool ok = false;
    const int second = EdKeplopas->text().toInt(&ok);
    s.stillSecond = ok && second > 0 ? second : 1;
    s.videoCodecText = CmbVideoBeallitas->currentText();
    s.bitrateText = vbr->currentText();
    return s;
}

bool TFrmVelantrix_f::bannerParked() const { return Image1->parentWidget() == PnAlso; }

bool TFrmVelantrix_f::encoderRunning() const { return Engine->encoderRunning(); }

QSize TFrmVelantrix_f::logoPictureSize() const { return pictureSize(Image2); }

void TFrmVelantrix_f::terminateEncoder() { Engine->stopPass(); }

// ---- abort and convert again ----

void TFrmVelantrix_f::ToolButton2Click()
{
    if (Engine->abort())
        Konvertal->setEnabled(true);
}

QCoro::Task<> TFrmVelantrix_f::ToolButton6Click() { co_await Engine->convertAgain(); }

// ---- output place ----

void TFrmVelantrix_f::Button5Click()
{
    const QString folder = dialogs().chooseFolder(this, QStringLiteral("Select directory"));
    if (folder.isEmpty())
        return;
    TeMyVideoDir->setText(folder); // stored by the binding table
}

// ---- logo ----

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
        const QString copy = logoCopyPath(Host.ProgramDir, path);
        if (!picture.isNull()) {
            const QString reason = copyLogo(info, QFileInfo(copy));
            if (!reason.isEmpty())
                showWriteFailure(copy, reason);
        }
    }
}

void TFrmVelantrix_f::SpeedButton1Click()
{
    dialogs().message(this, LangText(QStringLiteral("logohelp")));
}

// ---- still frame ----

void TFrmVelantrix_f::EdKeplopasChange()
{
    bool ok = false;
    const int second = EdKeplopas->text().toInt(&ok);
    if (!(ok && second > 0))
        EdKeplopas->setText(QStringLiteral("1")); // the binding table stores "1"
}

// ---- expert mode ----

