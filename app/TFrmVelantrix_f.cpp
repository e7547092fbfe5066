#include "app/TFrmVelantrix_f.h"

#include "common/DialogService.h"
#include "common/HandlerTask.h"
#include "common/JobRegistry.h"
#include "common/ProcessJob.h"
#include "common/RadioGroup.h"
#include "common/SettingsBinding.h"
#include "core/Presets.h"
#include "core/Resources.h"
#include "platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {
QCoro::Task<> rebuildWhenEncodersKnown(QPointer<TFrmVelantrix_f> window)
{
    co_await Presets::loadInstalledEncoders();
    if (window)
        window->BuildCommandTemplates();
}
} // namespace

TFrmVelantrix_f::TFrmVelantrix_f(QWidget *parent)
    : QMainWindow(parent),
      Host(*this, Paths::programDir())
{
    setObjectName(QStringLiteral("FrmVelantrix_f"));
    Host.settings().setWriteFailedHandler([this](const QString &path, const QString &reason) {
        showWriteFailure(path, reason);
    });
    statsUploadHook = [this] { return SendUsageStatistics(); };
    encoderStopHook = [this] { terminateEncoder(); };
    quitHook = [] { QApplication::quit(); };
    initResources();
    buildFrame();
    connectHandlers();
    setupListHandlers();
    setupPresetHandlers();
    setupEngineHandlers();
    setupWebServices();
    FormCreate();
    fitToScreen();
}

TFrmVelantrix_f::~TFrmVelantrix_f() = default;

void TFrmVelantrix_f::connectHandlers()
{
    connect(ToolButton1, &QToolButton::clicked, this, &TFrmVelantrix_f::ToolButton1Click);
    // The handlers that start a job return it; it runs on to its end, and a
    // throw in it still reaches the exception hook and gives the buttons back.
    connect(Konvertal, &QToolButton::clicked, this, [this] { startPass(KonvertalClick()); });
    connect(ToolButton2, &QToolButton::clicked, this, &TFrmVelantrix_f::ToolButton2Click);
    connect(ToolButton6, &QToolButton::clicked, this, [this] { startPass(ToolButton6Click()); });
    connect(ToolButton7, &QToolButton::clicked, this, &TFrmVelantrix_f::ToolButton7Click);
    connect(BtDvdRip, &QToolButton::clicked, this, &TFrmVelantrix_f::BtDvdRipClick);
    connect(ToolButton9, &QToolButton::clicked, this, &TFrmVelantrix_f::ToolButton9Click);
    connect(ToolButton12, &QToolButton::clicked, this, &TFrmVelantrix_f::ToolButton12Click);
    connect(HUN, &QAction::triggered, this, &TFrmVelantrix_f::HUNClick);
    connect(ENG, &QAction::triggered, this, &TFrmVelantrix_f::ENGClick);
    connect(Romanian1, &QAction::triggered, this, &TFrmVelantrix_f::Romanian1Click);
    connect(CamRecStream1, &QAction::triggered, this, &TFrmVelantrix_f::CamRecStream1Click);
    connect(VCamCable1, &QAction::triggered, this, &TFrmVelantrix_f::VCamCable1Click);
    connect(ToolButton5, &QAction::triggered, this, [this] { startHandler(this, ToolButton5Click(), [this] { ToolButton5->setEnabled(true); }); });
    connect(ToolButton3, &QAction::triggered, this, &TFrmVelantrix_f::ToolButton3Click);
    connect(DonateZuvoVideoConverter2, &QAction::triggered, this,
            &TFrmVelantrix_f::DonateZuvoVideoConverter2Click);
    connect(ToolButton4, &QAction::triggered, this, [this] { startHandler(this, ToolButton4Click()); });
    connect(newver, &QTimer::timeout, this, [this] { startHandler(this, newverTimer()); });
    connect(logoget, &QTimer::timeout, this, [this] { startHandler(this, logogetTimer()); });
}

void TFrmVelantrix_f::showWriteFailure(const QString &path, const QString &reason)
{
    qWarning("Unable to write to %s: %s", qPrintable(path), qPrintable(reason));
    // Once per file and run: a full disk would otherwise ask at every change.
    if (m_writeFailuresShown.contains(path))
        return;
    m_writeFailuresShown.insert(path);
    dialogs().message(nullptr, QStringLiteral("Unable to write to %1").arg(path));
}

void TFrmVelantrix_f::setStatusPanel(int panel, const QString &text)
{
    if (panel >= 0 && panel < 3)
        statusPanels[panel]->setText(text);
}

QString TFrmVelantrix_f::statusPanel(int panel) const
{
    return panel >= 0 && panel < 3 ? statusPanels[panel]->text() : QString();
}

void TFrmVelantrix_f::FormCreate()
{
    // The start counter (stored already raised for this run), an empty
    // usage list and the saved language (English by default).
    Host.beginRun();
    BannerClickable = false;
    // The captions in that language.
    ApplyLanguage();
    // Item frame names start again at 0.
    m_frameCounter = 0;
    // The preset, rotation and value lists.
    FillPresetLists();
    // The program folder.
    Host.ProgramDir = Paths::programDir();
    // The saved settings of the tabs.
    restoreSettings();
    // The presets' audio encoder depends on the installed ffmpeg: the
    // templates are built again once its encoder list is in.
    if (!Presets::installedEncodersLoaded())
        startHandler(this, rebuildWhenEncodersKnown(this));
    // the two timers run from the moment the window is made
    newver->start();
    logoget->start();
}

void TFrmVelantrix_f::ApplyLanguage()
{
    auto text = [this](const char *key) { return LangText(QString::fromLatin1(key)); };
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), text("TabSheet2->Caption"));
    Konvertal->setText(text("Konvertal->Caption"));
    ToolButton1->setText(text("ToolButton1->Caption"));
    ToolButton2->setText(text("ToolButton2->Caption"));
    ToolButton6->setText(text("ToolButton6->Caption"));
    ToolButton3->setText(text("ToolButton3->Caption"));
    ToolButton4->setText(text("ToolButton4->Caption"));
    ToolButton5->setText(text("ToolButton5->Caption"));
    Button5->setText(text("Button5->Caption"));
    Button6->setText(text("Button6->Caption"));
    GroupBox1->setTitle(text("GroupBox1->Caption"));
    GroupBox2->setTitle(text("GroupBox2->Caption"));
    GroupBox3->setTitle(text("GroupBox3->Caption"));
    GroupBox4->setTitle(text("GroupBox4->Caption"));
    Label1->setText(text("Label1->Caption"));
    Label2->setText(text("Label2->Caption"));
    Label3->setText(text("Label3->Caption"));
    Label4->setText(text("Label4->Caption"));
    Label5->setText(text("Label5->Caption"));
    Label8->setText(text("Label8->Caption"));
    Label9->setText(text("Label9->Caption"));
    Label10->setText(text("Label10->Caption"));
    PageControl1->setTabText(PageControl1->indexOf(RendszerBeallitasok),
                             text("RendszerBeallitasok->Caption"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), text("TabSheet1->Caption"));
    RbKonvertaltMappa->setTitle(text("RbKonvertaltMappa->Caption"));
    Logo->setTitle(text("Logo->Caption"));
    RbKonvertaltMappa->setItemText(0, text("RbKonvertaltMappa->Items->Strings[0]"));
    RbKonvertaltMappa->setItemText(1, text("RbKonvertaltMappa->Items->Strings[1]"));
    Logo->setItemText(0, text("Logo->Items->Strings[0]"));
    Logo->setItemText(1, text("Logo->Items->Strings[1]"));
    ChBKeplopas->setText(text("ChBKeplopas->Caption"));
    LbExpert1->setText(text("LbExpert1->Caption"));
    ChEnabledExpertMode->setText(text("ChEnabledExpertMode->Caption"));
    LbOutputFormat->setText(text("LbOutputFormat->Caption"));
    m_onlyAudioText = text("onlyaudio");
    GroupBoxCutVideo->setTitle(text("GroupBoxCutVideo->Caption"));
    ToolButton7->setText(text("ToolButton7->Caption"));
    fitStatusAndToolBar();
}

QList<SettingBinding> TFrmVelantrix_f::settingBindings()
{
    // A text of "0" in these two fields means "nothing" (the store's default
    // for a missing key would otherwise show); an empty cut field means 0 s.
    auto zeroMeansEmpty = [](QLineEdit *edit) {
        return [edit] {
            if (edit->text() == QStringLiteral("0"))
                edit->setText(QString());
        };
    };
    auto emptyMeansZero = [](QLineEdit *edit) {
        return [edit] {
            if (edit->text().isEmpty())
                edit->setText(QStringLiteral("0"));
        };
    };
    using B = SettingBinding;
    // Keys are the controls' names and properties; restored in this order.
    return {
        {QStringLiteral("CmbVideoBeallitas->ItemIndex"), CmbVideoBeallitas, B::ListRow},
        {QStringLiteral("CbFps->ItemIndex"), CbFps, B::ListRow},
        {QStringLiteral("vbr->ItemIndex"), vbr, B::ListRow},
        {QStringLiteral("bitrate->ItemIndex"), bitrate, B::ListRow},
        {QStringLiteral("sample->ItemIndex"), sample, B::ListRow},
        {QStringLiteral("CbDaeabol->ItemIndex"), CbDaeabol, B::ListRow},
        {QStringLiteral("RbKonvertaltMappa->ItemIndex"), RbKonvertaltMappa, B::RadioRow},
        {QStringLiteral("CmbBastBoost->ItemIndex"), CmbBastBoost, B::ListRow},
        {QStringLiteral("TeMyVideoDir->Text"), TeMyVideoDir, B::Text},
        {QStringLiteral("CbSampler->ItemIndex"), CbSampler, B::ListRow},
        {QStringLiteral("ComboBoxRotate->ItemIndex"), ComboBoxRotate, B::ListRow},
        {QStringLiteral("ChBKeplopas->Checked"), ChBKeplopas, B::Checked},
        {QStringLiteral("EdKeplopas->Text"), EdKeplopas, B::Text},
        {QStringLiteral("Logo->ItemIndex"), Logo, B::RadioRow},
        {QStringLiteral("EdLogoPath->Text"), EdLogoPath, B::Text, 0, zeroMeansEmpty(EdLogoPath)},
        {QStringLiteral("ChEnabledExpertMode->Checked"), ChEnabledExpertMode, B::Checked},
        {QStringLiteral("TeExpertcmd->Text"), TeExpertcmd, B::Text},
        {QStringLiteral("EdExpertExtens->Text"), EdExpertExtens, B::Text, 0, zeroMeansEmpty(TeExpertcmd)},
        {QStringLiteral("CheckBoxCutting->Checked"), CheckBoxCutting, B::Checked},
        {QStringLiteral("EditStartCut->Text"), EditStartCut, B::Text, 0, emptyMeansZero(EditStartCut)},
        {QStringLiteral("EditEndCut->Text"), EditEndCut, B::Text, 0, emptyMeansZero(EditEndCut)},
    };
}

void TFrmVelantrix_f::restoreSettings()
{
    // One table restores the controls and stores each change of them.
    const QList<SettingBinding> table = settingBindings();
    if (!m_bindingsStored) {
        m_bindingsStored = true;
        // While restoring, only what a fix-up changed is written back.
        storeBindings(this,
                      [this](const QString &key, const QString &value) {
                          if (m_restoring && ReadSetting(key) == value)
                              return;
                          WriteSetting(key, value);
                      },
                      table);
    }
    m_restoring = true;
    restoreBindings([this](const QString &key) { return ReadSetting(key); }, table);
    m_restoring = false;
    BuildCommandTemplates();
}

void TFrmVelantrix_f::chooseLanguage(const QString &code)
{
    Host.chooseLanguage(code);
    ApplyLanguage();
    fitToScreen();
    logoget->start();
}

void TFrmVelantrix_f::ENGClick() { chooseLanguage(QStringLiteral("ENG")); }

void TFrmVelantrix_f::HUNClick() { chooseLanguage(QStringLiteral("HUN")); }

void TFrmVelantrix_f::Romanian1Click() { chooseLanguage(QStringLiteral("RO")); }

void TFrmVelantrix_f::ToolButton3Click() { emit aboutRequested(); }

void TFrmVelantrix_f::ToolButton9Click() { emit videoEditorRequested(); }

void TFrmVelantrix_f::CamRecStream1Click() { emit camRecorderRequested(); }

void TFrmVelantrix_f::VCamCable1Click() { emit camCableRequested(); }

void TFrmVelantrix_f::BtDvdRipClick() { emit dvdRipRequested(); }

QCoro::Task<> TFrmVelantrix_f::closePath()
{
    // The close box and the exit item both come here; only the first runs.
    if (m_closing)
        co_return;
    m_closing = true;
    QPointer<TFrmVelantrix_f> self(this);
    // Every step runs, whatever the one before it threw, so that the program
    // can always be closed.
    auto ignoringErrors = [](const std::function<void()> &step) {
        try {
            if (step)
                step();
        } catch (...) {
        }
    };
    try {
        if (statsUploadHook)
            co_await statsUploadHook(); // the upload ends within its own limit
    } catch (...) {
    }
    if (!self)
        co_return;
    Engine->ConversionAborted = true;
    ignoringErrors(encoderStopHook);
    Engine->RequestedItemName = QStringLiteral("stop");
    ignoringErrors([this] { emit closingRuns(); });
    // Every other job (the pass, a web request, a player's wait, the other
    // windows' children) is asked to stop; each child has its grace.
    jobs().stopAll();
    co_await jobs().waitIdle(kCloseWaitMs);
    if (!self)
        co_return;
    m_closeDone = true;
    ignoringErrors(quitHook);
}

QCoro::Task<> TFrmVelantrix_f::ToolButton4Click() { co_await closePath(); }

void TFrmVelantrix_f::closeEvent(QCloseEvent *event)
{
    // The window stays until the close path has waited for the jobs; it
    // then quits the program.
    if (!m_closeDone)
        startHandler(this, closePath());
    if (m_closeDone)
        event->accept();
    else
        event->ignore();
}

void TFrmVelantrix_f::fitToLook()
{
    fitStatusAndToolBar(); // the new look pads texts its own way
    fitToScreen();
}
