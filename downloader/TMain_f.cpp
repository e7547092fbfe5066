/*
 * Builds the downloader window and runs its listing, DLNA and version-check actions. buildControls
 * makes the settings tabs, the scrolling frame area, the log and the status panels, and connects
 * each control; FormCreate then loads the settings object, restores the stored folder and boxes
 * and, with a usable folder, creates the conversion types and the listing engine, starts the
 * version timer and may start DLNA. A listing goes from ButtonExecClick through the engine to
 * ListRecords, which adds one item frame per new record. Awaiting handlers run through
 * startHandler and hold a ContentsHold while they wait. FormClose frees engine, types, settings
 * and frames only when m_busy is zero. Log text passes through LogProcEvent into appendLog, which
 * caps line length and line count.
 */
#include "downloader/TMain_f.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/HandlerTask.h"
#include "common/LayoutPause.h"
#include "common/PointerHold.h"
#include "core/MainHost.h"
#include "core/WebServices.h"
#include "downloader/TConversionTypes.h"
#include "downloader/TDefParams.h"
#include "downloader/TItemFrame_f.h"
#include "downloader/TListProcessor.h"
#include "platform/DlnaServer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

// Window title, set by FormCreate.
const QString TMain_f::kCaption = QStringLiteral("Zuvo YouTube Downloader - V1.3");

namespace {

// LogProcEvent ignores its ID, so these levels only tell the call sites apart.
constexpr int kLogNotice = 10;
constexpr int kLogVersion = 20;
constexpr int kLogDlna = 40;
constexpr int kLogException = 5;
// Cap that TListProcessor::oneLine applies to a version line, both for the installed yt-dlp
// version and for the fetched release line.
constexpr int kMaxVersionChars = 100;
// Largest reply body that GetNewVersion lets the HTTP client read.
constexpr qint64 kMaxVersionBytes = 64 * 1024;
constexpr int kPageMargin = 4; // around and between the rows of the settings pages
// Used in the fixed height of the log set in buildControls.
constexpr int kLogLines = 3;   // the lines of the log under the frames

// Appended to the web service base by versionAddress.
const QString kVersionPath = QStringLiteral("/vevorurarodozururirad/version.txt");

// The helpers create a child of parent and give it an object name, as every named control of the
// window has.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Plain text format keeps a caption from being taken as rich text.
QLabel *label(QWidget *parent, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// ------------------------------------------------------------------- window

TMain_f::TMain_f(MainHost *host, QWidget *parent, std::function<TDefParams *()> makeParams,
                 DlnaHooks dlna)
    : QDialog(parent), m_host(host), m_makeParams(std::move(makeParams)), m_dlna(std::move(dlna))
{
    setObjectName(QStringLiteral("Main_f"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Must run before FormCreate, which fills the folder field, the boxes and the type list made
    // here.
    buildControls();
    FormCreate();
}

TMain_f::~TMain_f()
{
    // The engine's jobs end with it; nothing of it may outlive the window.
    m_engine.reset();
}

void TMain_f::buildControls()
{
    resize(755, 442);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(kPageMargin);

    // Settings tabs sit on top; the workspace tabs below take the stretch.
    PageControlSetup = new QTabWidget(this);
    PageControlSetup->setObjectName(QStringLiteral("PageControlSetup"));
    outer->addWidget(PageControlSetup);

    // Video input source: two rows, each label beside its field, so that the
    // frames below get the room for two whole frames.
    auto *input = new QWidget;
    auto *inputLayout = new QGridLayout(input);
    inputLayout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    inputLayout->setVerticalSpacing(kPageMargin);
    inputLayout->addWidget(label(input, QStringLiteral("Video or videolist url")), 0, 0);
    EditVideoUrl = new QLineEdit(input);
    EditVideoUrl->setObjectName(QStringLiteral("EditVideoUrl"));
    inputLayout->addWidget(EditVideoUrl, 0, 1);
    ButtonExec = button(input, "ButtonExec", QStringLiteral("Load playlis or video url"));
    inputLayout->addWidget(ButtonExec, 0, 2, 1, 2);
    inputLayout->addWidget(label(input, QStringLiteral("Converting schema")), 1, 0);
    ComboBoxConvertType = new QComboBox(input);
    ComboBoxConvertType->setObjectName(QStringLiteral("ComboBoxConvertType"));
    inputLayout->addWidget(ComboBoxConvertType, 1, 1);
    Button2 = button(input, "Button2", QStringLiteral("Dowbload && progress"));
    inputLayout->addWidget(Button2, 1, 2);
    CheckBox1 = checkBox(input, "CheckBox1", QStringLiteral("Check all"));
    inputLayout->addWidget(CheckBox1, 1, 3);
    inputLayout->setColumnStretch(1, 1);
    PageControlSetup->addTab(input, QStringLiteral("Video input source"));

    // Video output
    auto *output = new QWidget;
    auto *outputLayout = new QGridLayout(output);
    outputLayout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    outputLayout->setVerticalSpacing(kPageMargin);
    outputLayout->addWidget(label(output, QStringLiteral("Destination directory")), 0, 0);
    EditDestDir = new QLineEdit(output);
    EditDestDir->setObjectName(QStringLiteral("EditDestDir"));
    outputLayout->addWidget(EditDestDir, 0, 1);
    Button1 = button(output, "Button1", QStringLiteral("Open"));
    outputLayout->addWidget(Button1, 0, 2);
    cbDlnaStarOnBoot =
        checkBox(output, "cbDlnaStarOnBoot", QStringLiteral("Media content sharing for smart televisions"));
    outputLayout->addWidget(cbDlnaStarOnBoot, 1, 0, 1, 2);
    cbRestarIfDownloaded = checkBox(
        output, "cbRestarIfDownloaded",
        QStringLiteral("DLNA server rescean the destenation directory if the download was ready"));
    outputLayout->addWidget(cbRestarIfDownloaded, 2, 0, 1, 2);
    bnRescean = button(output, "bnRescean", QStringLiteral("Start / Rescean with restart DLNA"));
    Button6 = button(output, "Button6", QStringLiteral("Stop DLNA"));
    outputLayout->addWidget(bnRescean, 1, 2);
    outputLayout->addWidget(Button6, 2, 2);
    outputLayout->setColumnStretch(1, 1);
    PageControlSetup->addTab(output, QStringLiteral("Video output"));

    // Updates
    auto *updates = new QWidget;
    auto *updatesLayout = new QVBoxLayout(updates);
    auto *group = new QGroupBox(QStringLiteral("Application updates"), updates);
    auto *groupLayout = new QVBoxLayout(group);
    Button3 = button(group, "Button3", QStringLiteral("Update Youtube-dl engine"));
    groupLayout->addWidget(Button3);
    updatesLayout->addWidget(group);
    updatesLayout->addStretch(1);
    PageControlSetup->addTab(updates, QStringLiteral("Updates"));

    // About
    auto *about = new QPlainTextEdit;
    about->setReadOnly(true);
    about->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored); // a memo would ask for 192 px
    about->setPlainText(QStringLiteral(
        "Zuvo YouTube Downloader lists, downloads and converts online videos with yt-dlp and "
        "ffmpeg, hands them to ZuvoVideoConverter and shares them with smart televisions "
        "through a DLNA server."));
    PageControlSetup->addTab(about, QStringLiteral("About"));
    // The settings take the height of the page shown, no more; the frames
    // get the rest, so that two whole frames show at the window's size.
    auto fitSettings = [this] {
        for (int i = 0; i < PageControlSetup->count(); ++i)
            PageControlSetup->widget(i)->setSizePolicy(
                QSizePolicy::Preferred, i == PageControlSetup->currentIndex() ? QSizePolicy::Preferred
                                                                                : QSizePolicy::Ignored);
        PageControlSetup->setMaximumHeight(QWIDGETSIZE_MAX);
        PageControlSetup->setMaximumHeight(PageControlSetup->minimumSizeHint().height());
    };
    fitSettings();
    // The cap is worked out again on each tab switch.
    connect(PageControlSetup, &QTabWidget::currentChanged, this, fitSettings);

    // Workspace: the frames, then the log and the status panels.
    auto *lower = new QTabWidget(this);
    lower->setObjectName(QStringLiteral("PageControlWork"));
    lower->setDocumentMode(true); // no frame of its own: the scroll box has one
    ScrDetais = new QScrollArea;
    ScrDetais->setObjectName(QStringLiteral("ScrDetais"));
    ScrDetais->setWidgetResizable(true);
    m_frameArea = new QWidget;
    m_frameArea->setObjectName(QStringLiteral("ScrDetaisArea"));
    m_frameLayout = new QVBoxLayout(m_frameArea);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    // Each frame starts kFrameStep below the one before it: the frame height plus this spacing.
    m_frameLayout->setSpacing(kFrameStep - TItemFrame_f::kHeight);
    m_frameLayout->setSizeConstraint(QLayout::SetMinimumSize); // frames never squeezed
    // The trailing stretch keeps the frames at the top; ListRecords inserts each new frame just
    // before it.
    m_frameLayout->addStretch(1);
    ScrDetais->setWidget(m_frameArea);
    lower->addTab(ScrDetais, QStringLiteral("Workspace"));
    outer->addWidget(lower, 1);

    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmLog->setReadOnly(true);
    // The block cap also drops the oldest lines once the log holds kMaxLogLines.
    mmLog->setMaximumBlockCount(kMaxLogLines);
    mmLog->setPlainText(QStringLiteral("Downloader logs"));
    // The log keeps a few lines; the frames above take the rest.
    mmLog->setFixedHeight(kLogLines * mmLog->fontMetrics().lineSpacing() + 2 * mmLog->frameWidth()
                            + 2 * int(mmLog->document()->documentMargin()));
    outer->addWidget(mmLog);
    // The log follows its last line, also across a layout or a first show
    // that changes its height, until the user scrolls up.
    QScrollBar *logBar = mmLog->verticalScrollBar();
    // When new text grows the range, the bar jumps to the new maximum only while following is on.
    connect(logBar, &QScrollBar::rangeChanged, this, [this, logBar](int, int maximum) {
        if (m_logFollows)
            logBar->setValue(maximum);
    });
    // Following is on while the bar is at its maximum, and turns off as soon as the user scrolls
    // above it.
    connect(logBar, &QScrollBar::valueChanged, this,
            [this, logBar](int value) { m_logFollows = value >= logBar->maximum(); });

    sbProcessStatus = new QWidget(this);
    sbProcessStatus->setObjectName(QStringLiteral("sbProcessStatus"));
    auto *panels = new QHBoxLayout(sbProcessStatus);
    panels->setContentsMargins(2, 0, 2, 0);
    // Panel 0 and panel 2 are captions; panel 1 holds the total and panel 3 the processed count,
    // and ButtonExecClick resets those two.
    const QList<QPair<QString, int>> panelDefs = {{QStringLiteral("Total:"), 45},
                                                  {QStringLiteral("0"), 50},
                                                  {QStringLiteral("Processed:"), 70},
                                                  {QStringLiteral("0"), 50}};
    for (const auto &[text, width] : panelDefs) {
        QLabel *panel = label(sbProcessStatus, text);
        panel->setFixedWidth(width);
        panels->addWidget(panel);
        // m_panels keeps the order of panelDefs, which is the index used by setPanel and
        // panelText.
        m_panels << panel;
    }
    panels->addStretch(1);
    outer->addWidget(sbProcessStatus);

    TmrUpdate = new QTimer(this);
    TmrUpdate->setObjectName(QStringLiteral("TmrUpdate"));
    // TmrUpdateTimer stops the timer on its first tick, so the version check runs once, about 3 s
    // after FormCreate starts it.
    TmrUpdate->setInterval(3000);

    // Events: check boxes fire on every change (also the program's own), the
    // type list only on the user's choice.
    connect(ButtonExec, &QPushButton::clicked, this, [this] { startHandler(this, ButtonExecClick()); });
    connect(Button2, &QPushButton::clicked, this, [this] { startHandler(this, Button2Click()); });
    // toggled also fires on setChecked from code, so a restored setting or CheckBox1Click runs
    // these handlers as well.
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { guarded("QCheckBox", [this] { CheckBox1Click(); }); });
    // activated fires only on a user choice, so setCurrentIndex in setUpEngine does not re-apply
    // the types to records.
    connect(ComboBoxConvertType, &QComboBox::activated, this,
            [this] { guarded("QComboBox", [this] { ComboBoxConvertTypeChange(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded("QPushButton", [this] { Button1Click(); }); });
    connect(cbDlnaStarOnBoot, &QCheckBox::toggled, this,
            [this] { guarded("QCheckBox", [this] { cbDlnaStarOnBootClick(); }); });
    connect(cbRestarIfDownloaded, &QCheckBox::toggled, this,
            [this] { guarded("QCheckBox", [this] { cbRestarIfDownloadedClick(); }); });
    connect(bnRescean, &QPushButton::clicked, this, [this] { startHandler(this, bnResceanClick()); });
    connect(Button6, &QPushButton::clicked, this, [this] { startHandler(this, Button6Click()); });
    connect(Button3, &QPushButton::clicked, this, [this] { startHandler(this, Button3Click()); });
    connect(TmrUpdate, &QTimer::timeout, this, [this] { startHandler(this, TmrUpdateTimer()); });
}

void TMain_f::FormCreate()
{
    // The caption, and item names start again.
    setWindowTitle(kCaption);
    // Frame names n0, n1, … start again from zero.
    m_itemCounter = 0;
    // The newest window receives the program's unhandled exceptions.
    QPointer<TMain_f> self(this);
    // The handler holds a QPointer, so calls made after the window is gone are dropped.
    Application::setExceptionHandler([self](const QString &sender, const QString &what) {
        if (self)
            self->GlobalExceptionHandler(sender, what);
    });
    // The module's settings object: without its work folder the module has
    // nothing to keep settings in.
    try {
        // The factory given to the constructor wins; without one a default TDefParams is made. The
        // window owns the result either way.
        m_params.reset(m_makeParams ? m_makeParams() : new TDefParams);
        m_params->setProblemReport([this](TDefParams::Problem kind, const QString &path, const QString &reason) {
            reportSettingsProblem(int(kind), path, reason);
        });
        // Kept so that stopDlna can still find the server's work folder after m_params is
        // released.
        m_workDir = m_params->LocalAppDataPath();
    } catch (const std::exception &e) {
        // Without a settings object the rest of the setup is skipped: no folder, no boxes, no
        // engine and no timer.
        reportFailure("TMain_f", e);
        return;
    }
    try {
        EditDestDir->setText(readSetting(QStringLiteral("EditDestDir")));
        // An empty stored folder falls back to the module's local data path, which is saved at
        // once.
        if (EditDestDir->text().trimmed().isEmpty()) {
            dialogs().message(this, QStringLiteral("Please set Zuvo Youtube Downloader output folder."));
            EditDestDir->setText(m_params->GetLocalAppDataPath());
            saveSetting(QStringLiteral("EditDestDir"), EditDestDir->text());
        }
        // The saved output folder and boxes. Setting a box runs its handler, which stores it again.
        const QString onBoot = readSetting(QStringLiteral("cbDlnaStarOnBoot"));
        // A missing setting leaves the box unchecked. Stored "-1" gives toInt -1, which is
        // non-zero, so the box is checked; "0" or text that is not a number gives 0 and leaves it
        // unchecked.
        if (!onBoot.isEmpty())
            cbDlnaStarOnBoot->setChecked(onBoot.trimmed().toInt() != 0);
        const QString restart = readSetting(QStringLiteral("cbRestarIfDownloaded"));
        if (!restart.isEmpty())
            cbRestarIfDownloaded->setChecked(restart.trimmed().toInt() != 0);
        // With a usable output folder: the engine, the version check and,
        // when asked for, the DLNA server.
        const QString folder = EditDestDir->text().trimmed();
        if (usableFolder(folder)) {
            setUpEngine(folder);
            // The version check runs only for a window that has a usable folder.
            TmrUpdate->start();
            if (cbDlnaStarOnBoot->isChecked())
                startHandler(this, restartDlna(true)); // runs on by itself
        } else {
            dialogs().message(this, QStringLiteral("Please set correct output folder."));
        }
    } catch (const std::exception &e) {
        reportFailure("TMain_f", e);
    }
}

bool TMain_f::usableFolder(const QString &folder)
{
    // A line break is rejected because the settings file holds lines. The path must also be
    // absolute and name an existing directory, so "videos" fails and so does an absolute path that
    // is missing.
    return !folder.contains(u'\r') && !folder.contains(u'\n') && QDir::isAbsolutePath(folder)
           && QFileInfo(folder).isDir();
}

void TMain_f::setUpEngine(const QString &folder)
{
    // Runs on every call, also when the engine already exists.
    m_params->SetOutPutDir(folder); // throws when its sub-folders cannot be made
    // Types are made once, so a later call does not add the combo entries a second time.
    if (!m_types) {
        m_types = std::make_unique<TConversionTypes>();
        for (TConversionTypeRec *type : m_types->ConversionTypeItems())
            ComboBoxConvertType->addItem(type->value);
        // A stored index that names no type selects the first one.
        bool ok = false;
        const int stored = readSetting(QStringLiteral("ComboBoxConvertType")).toInt(&ok);
        // With 5 types, a stored "7" or "-1" selects 0, and so does an empty or non-numeric
        // setting, since ok is then false.
        ComboBoxConvertType->setCurrentIndex(ok && stored >= 0 && stored < ComboBoxConvertType->count() ? stored
                                                                                                        : 0);
    }
    // The engine logs and looks up texts through the window, and it gets the raw settings pointer
    // that m_params owns.
    if (!m_engine) {
        m_engine = std::make_unique<TListProcessor>();
        m_engine->LocLogEvent = [this](const QString &text, int value) { LogProcEvent(text, value); };
        m_engine->LangText = [this](const QString &key) { return langText(key); };
        m_engine->SetDefParams(m_params.get());
    }
}

QString TMain_f::readSetting(const QString &key)
{
    // An empty result stands for a missing settings object, a missing key or a failed read alike.
    if (!m_params)
        return QString();
    try {
        return m_params->GetParam(key);
    } catch (const std::exception &e) { // the work folder itself is gone
        LogProcEvent(QString::fromUtf8(e.what()), kLogNotice);
        return QString();
    }
}

void TMain_f::saveSetting(const QString &key, const QString &value)
{
    if (!m_params)
        return;
    try {
        // A failed write is logged and never thrown back to the caller.
        m_params->SaveParam(key, value);
    } catch (const std::exception &e) { // the reason names the file
        LogProcEvent(QString::fromUtf8(e.what()), kLogNotice);
    }
}

void TMain_f::reportSettingsProblem(int kind, const QString &path, const QString &reason)
{
    // Only NoThumbnailFolder has its own text; every other kind uses the unreadable-setting text.
    // The path fills the first placeholder and the reason the second.
    const QString key = kind == int(TDefParams::Problem::NoThumbnailFolder)
                            ? QStringLiteral("DownloaderNoThumbnailFolder")
                            : QStringLiteral("DownloaderSettingUnreadable");
    LogProcEvent(langText(key).arg(path, reason), kLogNotice);
}

QString TMain_f::langText(const QString &key) const { return m_host->LangText(key); }

void TMain_f::reportFailure(const char *where, const std::exception &e)
{
    Application::reportException(QString::fromLatin1(where), QString::fromUtf8(e.what()));
}

void TMain_f::closeEvent(QCloseEvent *event)
{
    // A close through the title bar lands here.
    guarded("TMain_f", [this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TMain_f::done(int result)
{
    // Accept, reject and Esc go through done rather than closeEvent; the m_closed flag makes the
    // second FormClose call do nothing.
    guarded("TMain_f", [this] { FormClose(); });
    QDialog::done(result);
}

void TMain_f::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    TmrUpdate->stop();
    // The window's listing, downloads and conversions end with it.
    if (m_engine)
        m_engine->stopAllJobs();
    startHandler(this, stopDlna()); // runs on by itself; it needs nothing the release frees
    // A window without types keeps the stored choice for the next one.
    if (ComboBoxConvertType->currentIndex() >= 0)
        saveSetting(QStringLiteral("ComboBoxConvertType"), QString::number(ComboBoxConvertType->currentIndex()));
    // While a job of the window still runs, the contents are not released here.
    if (m_busy == 0)
        releaseContents();
}

void TMain_f::releaseContents()
{
    // Only when no job of this window runs: they hold these objects.
    m_engine.reset();
    m_types.reset();
    m_params.reset();
    for (const QPointer<TItemFrame_f> &frame : std::as_const(FItemFrame_fList))
        if (frame)
            frame->deleteLater();
    FItemFrame_fList.clear();
}

QList<TItemFrame_f *> TMain_f::frames() const
{
    QList<TItemFrame_f *> list;
    // Frames destroyed elsewhere leave null QPointers, which are left out.
    for (const QPointer<TItemFrame_f> &f : FItemFrame_fList)
        if (f)
            list << f.data();
    return list;
}

QString TMain_f::panelText(int index) const
{
    // An index outside the four panels gives an empty string.
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

void TMain_f::setPanel(int index, const QString &text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setText(text);
}

// Passes the converted file's path on to whoever is connected to OnConverted.
void TMain_f::Converted(const QString &path) { emit OnConverted(path); }

void TMain_f::LogProcEvent(const QString &AIdent, int ID)
{
    Q_UNUSED(ID);
    // Empty or whitespace-only text never reaches the log.
    if (QStringView(AIdent).trimmed().isEmpty())
        return;
    appendLog(AIdent);
}

void TMain_f::appendLog(const QString &text)
{
    // Each line cut to what a log line can show, and no more lines than the
    // log keeps: a flood of output costs neither memory nor a long paint.
    QString kept;
    // Text of at most kMaxLogLineChars characters is kept whole, whatever its line breaks.
    if (text.size() <= kMaxLogLineChars) {
        kept = text;
    } else {
        QStringList lines;
        // Each longer line is cut to kMaxLogLineChars characters plus an ellipsis, so a 3-line
        // text with one overlong line keeps all 3 lines, the long one ending in "…".
        for (const QStringView line : QStringView(text).split(u'\n'))
            lines << (line.size() > kMaxLogLineChars ? line.left(kMaxLogLineChars).toString() + QChar(0x2026)
                                                     : line.toString());
        // Only the last kMaxLogLines lines of one call are kept.
        if (lines.size() > kMaxLogLines)
            lines = lines.mid(lines.size() - kMaxLogLines);
        kept = lines.join(u'\n');
    }
    // Plain text; nothing is pumped, so a failing handler cannot re-enter.
    mmLog->appendPlainText(kept);
    // A hidden log shows its cursor when it is first shown: keep it at the end.
    if (m_logFollows && !mmLog->isVisible())
        mmLog->moveCursor(QTextCursor::End);
}

void TMain_f::GlobalExceptionHandler(const QString &senderClass, const QString &message)
{
    // After any unhandled exception the URL field stops taking typing; only a finished listing in
    // ButtonExecClick makes it editable again.
    LogProcEvent(senderClass + QStringLiteral(": ") + message, kLogException);
    EditVideoUrl->setReadOnly(true);
}

// ------------------------------------------------------------------ listing

QCoro::Task<> TMain_f::ButtonExecClick()
{
    // The window may be destroyed during the await; self is checked after it.
    QPointer<TMain_f> self(this);
    if (!m_engine || m_closed)
        co_return;
    // Holds the window's contents until the coroutine ends.
    ContentsHold hold(this);
    try {
        const QString address = EditVideoUrl->text().trimmed();
        if (address.isEmpty()) {
            LogProcEvent(QStringLiteral("URL address empty"), kLogNotice);
            co_return;
        }
        setPanel(1, QStringLiteral("0"));
        setPanel(3, QStringLiteral("0"));
        // The field stays read-only while the engine lists, and it stays so if the listing throws.
        EditVideoUrl->setReadOnly(true);
        co_await m_engine->GetEntryPoint(address);
        // Window, engine and close state are all checked again, since each can change while the
        // listing runs.
        if (!self || !m_engine || m_closed)
            co_return;
        QList<TListRecord *> records;
        // The records handed over include earlier ones; ListRecords skips those already listed, so
        // a second listing adds only new frames.
        for (int i = 0; i < m_engine->AVCollectorItemsCount(); ++i)
            records << m_engine->AVCollectorGetItem(i);
        ListRecords(records);
        // Cleared and unlocked only after a listing that ended without an exception.
        EditVideoUrl->clear();
        EditVideoUrl->setReadOnly(false);
    } catch (const std::exception &e) {
        if (self)
            reportFailure("QPushButton", e);
    }
}

void TMain_f::ListRecords(const QList<TListRecord *> &records)
{
    // The frames area is laid out once, after the last new frame: each
    // frame shown in a visible area would lay out all earlier ones again.
    const LayoutPause pause(m_frameLayout);
    const PointerHold held(m_frameArea);
    for (TListRecord *record : records) {
        // A record listed before keeps its frame and gets no second one.
        if (record->ListedItem)
            continue;
        auto *frame = new TItemFrame_f(m_frameArea);
        // Names use m_itemCounter, which only grows until FormCreate runs again.
        frame->setObjectName(QStringLiteral("n") + QString::number(m_itemCounter));
        // count() - 1 is the trailing stretch, so frames keep their listing order above it.
        m_frameLayout->insertWidget(m_frameLayout->count() - 1, frame);
        frame->show();
        frame->SetDefParams(m_params.get()); // the engine's parameters
        // Marked before the frame gets the record.
        record->ListedItem = true;
        frame->SetListRecord(record);
        // The button and the check box both start DownloadItem with the control that fired. The
        // box's toggled also fires on setChecked from CheckBox1Click.
        connect(frame->BtDownload, &QPushButton::clicked, this,
                [this, frame] { startHandler(this, DownloadItem(frame->BtDownload)); });
        connect(frame->chDownload, &QCheckBox::toggled, this,
                [this, frame] { startHandler(this, DownloadItem(frame->chDownload)); });
        // CheckBox1Click reaches the frame through this back pointer.
        record->ParentAVObj = frame;
        connect(frame->BtDelete, &QPushButton::clicked, this,
                [this, frame] { guarded("QPushButton", [this, frame] { DeleteItem(frame->BtDelete); }); });
        ++m_itemCounter;
        FItemFrame_fList << frame;
    }
}

TItemFrame_f *TMain_f::frameOf(QObject *control) const
{
    // Walks up the parent chain from the control; a control with no frame among its parents gives
    // null.
    for (QObject *o = control; o; o = o->parent())
        if (auto *frame = qobject_cast<TItemFrame_f *>(o))
            return frame;
    return nullptr;
}

void TMain_f::applySelectedType(TListRecord *record) const
{
    if (!m_types || !record)
        return;
    // QList::value gives nullptr for an index outside the list, such as -1 from an empty combo, so
    // the record's type is cleared.
    record->ConversionType = m_types->ConversionTypeItems().value(ComboBoxConvertType->currentIndex());
}

void TMain_f::DeleteItem(QObject *sender)
{
    // The frame is hidden, not deleted: it stays in FItemFrame_fList and keeps its record.
    TItemFrame_f *frame = frameOf(sender);
    if (!frame)
        return;
    if (TListRecord *record = frame->ListRecord())
        record->DeletedItem = true;
    frame->hide(); // the frames below close up
}

void TMain_f::CheckBox1Click()
{
    if (!m_engine)
        return;
    const bool on = CheckBox1->isChecked();
    for (int i = 0; i < m_engine->AVCollectorItemsCount(); ++i) {
        TListRecord *record = m_engine->AVCollectorGetItem(i);
        // Records removed by the user keep both their box and their mark.
        if (record->DeletedItem)
            continue;
        if (auto *frame = qobject_cast<TItemFrame_f *>(record->ParentAVObj.data()))
            frame->chDownload->setChecked(on); // its own handler sets the type and the mark
        // Also set directly, for records whose frame is gone or was never made.
        applySelectedType(record);
        record->DownlodItem = on;
    }
}

void TMain_f::ComboBoxConvertTypeChange()
{
    if (!m_engine)
        return;
    // Every record gets the new type, deleted ones too.
    for (int i = 0; i < m_engine->AVCollectorItemsCount(); ++i)
        applySelectedType(m_engine->AVCollectorGetItem(i));
}

void TMain_f::Button1Click()
{
    // A setting file holds lines: a folder with a line break would be read
    // back as another path.
    auto hasLineBreak = [](const QString &folder) { return folder.contains(u'\r') || folder.contains(u'\n'); };
    // A cancelled dialog gives an empty string: the field keeps its text, and that text is checked
    // below.
    const QString picked = dialogs().chooseFolder(this, QStringLiteral("Select output directory"));
    if (hasLineBreak(picked)) {
        dialogs().message(this, langText(QStringLiteral("DownloaderFolderLineBreak")));
        return;
    }
    if (!picked.isEmpty()) {
        EditDestDir->setText(picked);
        saveSetting(QStringLiteral("EditDestDir"), EditDestDir->text());
    }
    const QString folder = EditDestDir->text().trimmed();
    if (hasLineBreak(folder)) {
        dialogs().message(this, langText(QStringLiteral("DownloaderFolderLineBreak")));
        return;
    }
    // A relative path is only logged; the settings keep the folder they had.
    if (!QDir::isAbsolutePath(folder)) {
        LogProcEvent(langText(QStringLiteral("DownloaderFolderNotAbsolute")).arg(folder), kLogNotice);
        return;
    }
    // After releaseContents the settings are gone, and nothing more is done.
    if (!m_params)
        return;
    // A window that had no usable folder gets its types and engine now.
    if (!m_engine && !m_closed && usableFolder(folder))
        setUpEngine(folder);
    else
        m_params->SetOutPutDir(folder);
}

void TMain_f::cbDlnaStarOnBootClick()
{
    // Stored as "-1" or "0"; FormCreate reads them back with toInt() != 0.
    saveSetting(QStringLiteral("cbDlnaStarOnBoot"),
                cbDlnaStarOnBoot->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TMain_f::cbRestarIfDownloadedClick()
{
    saveSetting(QStringLiteral("cbRestarIfDownloaded"),
                cbRestarIfDownloaded->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    // Rescanning after a download needs the server, so checking this box also checks the boot box,
    // which saves itself through its own handler. Unchecking it leaves the boot box as it is.
    if (cbRestarIfDownloaded->isChecked())
        cbDlnaStarOnBoot->setChecked(true);
}

bool TMain_f::dlnaInstalled() const
{
    // An installed hook given to the constructor wins over the platform check.
    return m_dlna.installed ? m_dlna.installed() : DlnaServer::installed();
}

QCoro::Task<> TMain_f::restartDlna(bool announce)
{
    QPointer<TMain_f> self(this);
    // A window whose settings are released starts nothing.
    if (!m_params)
        co_return;
    if (!dlnaInstalled()) {
        LogProcEvent(langText(DlnaServer::kNotInstalledKey), kLogDlna);
        co_return;
    }
    // Everything the start needs is taken now: a close may free the settings.
    const QString work = m_params->LocalAppDataPath();
    const QString folder = m_params->GetOutPutDir();
    // The port comes from the stored DlnaPort text.
    const int port = DlnaServer::portFromSetting(m_params->GetParam(QStringLiteral("DlnaPort")));
    QString failure;
    // A start hook returns failure text; an empty string means the server started.
    if (m_dlna.start) {
        failure = co_await m_dlna.start(work, folder, port);
    } else {
        DlnaServer::Options options;
        options.workDir = work;
        options.mediaDir = QDir(folder).absolutePath();
        options.port = port;
        const DlnaServer::StartResult result = co_await DlnaServer::start(options);
        // A result without a message key gets the plain failure text; otherwise the keyed text is
        // filled in by the result.
        if (!result.started)
            failure = result.messageKey.isEmpty()
                          ? langText(QStringLiteral("DlnaNotStartedPlain"))
                          : result.messageIn(langText(result.messageKey));
    }
    // The window may be gone once the start returns; nothing is logged then.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // With announce false a start that succeeds stays silent; a failure is always logged.
        if (announce)
            LogProcEvent(QStringLiteral("DLNA started, started. Stream available within a few seconds."),
                         kLogDlna);
    } else {
        LogProcEvent(failure, kLogDlna);
    }
}

QCoro::Task<> TMain_f::stopDlna()
{
    // The server's files lie in the module's work folder, also for a window
    // whose settings are gone.
    const QString work = m_params ? m_params->LocalAppDataPath() : m_workDir;
    // No work folder means no server files to stop from.
    if (work.isEmpty())
        co_return;
    if (m_dlna.stop)
        co_await m_dlna.stop(work);
    else
        co_await DlnaServer::stop(work);
}

QCoro::Task<> TMain_f::bnResceanClick()
{
    // Reported in a dialog here, while restartDlna writes it to the log.
    if (!dlnaInstalled()) {
        dialogs().message(this, langText(DlnaServer::kNotInstalledKey));
        co_return;
    }
    co_await restartDlna(true);
}

QCoro::Task<> TMain_f::Button6Click()
{
    QPointer<TMain_f> self(this);
    co_await stopDlna();
    // The line is written once the stop returns, whatever its outcome.
    if (self)
        LogProcEvent(QStringLiteral("DLNA stopped."), kLogDlna);
}

QCoro::Task<> TMain_f::Button3Click()
{
    // yt-dlp comes from the system's packages: nothing is killed or fetched
    // here; the button tells which version is installed and how to update it.
    QPointer<TMain_f> self(this);
    // A window without an engine or already closed does not run the check.
    if (!m_engine || m_closed)
        co_return;
    ContentsHold hold(this);
    const QString work = m_params ? m_params->LocalAppDataPath() : QString();
    TExeCuter runner(work, {}, this); // the child ends with the window
    QStringList args;
    // The version is asked for with any user configuration of yt-dlp ignored.
    args << QStringLiteral("--ignore-config") << QStringLiteral("--version");
    const TArg none;
    const ProcessOutcome end = co_await runner.ExecuteApp(TListProcessor::ytDlpProgram(), args, none);
    if (!self)
        co_return;
    // A program that could not start gets the engine's missing-program line.
    if (!end.started) {
        LogProcEvent(m_engine->missingYtDlpLine(end.errorString), kLogNotice);
        co_return;
    }
    // Only the first output line counts, cut to kMaxVersionChars characters.
    const QString version = TListProcessor::oneLine(runner.lines().value(0), kMaxVersionChars);
    LogProcEvent(langText(QStringLiteral("DownloaderYtDlpFromPackages")).arg(version), kLogNotice);
}

// ------------------------------------------------------------ version check

QString TMain_f::versionAddress() const
{
    // An unusable base gives an empty address, which GetNewVersion answers with an empty string
    // and no request.
    const QString base = WebServices::usableBase(
        m_host ? m_host->ReadSetting(QStringLiteral("WebServiceBase")) : QString());
    return base.isEmpty() ? QString() : base + kVersionPath;
}

QCoro::Task<QString> TMain_f::GetNewVersion(QString url)
{
    if (url.isEmpty())
        co_return QString();
    HttpClient client(HttpClient::Profile::QtDefault);
    // The request is bounded both by the service timeout and by kMaxVersionBytes.
    const HttpResult result =
        co_await client.get(QUrl(url), WebServices::requestTimeoutMs(), kMaxVersionBytes);
    // A failed request gives an empty version.
    if (!result.ok)
        co_return QString();
    // Only the first line of the reply is kept, cut and trimmed.
    const QString first = TExeCuter::splitLines(result.text()).value(0);
    co_return TListProcessor::oneLine(first, kMaxVersionChars).trimmed();
}

QCoro::Task<> TMain_f::TmrUpdateTimer()
{
    QPointer<TMain_f> self(this);
    // Holds the window's contents until the coroutine ends.
    ContentsHold hold(this); // a close during the request frees nothing under it
    TmrUpdate->stop(); // one tick
    LogProcEvent(QStringLiteral("Version check  start:"), kLogVersion);
    const QString version = co_await GetNewVersion(versionAddress());
    if (!self)
        co_return;
    // An empty version, from a missing base, a failed request or an empty reply, is still logged
    // after "ok".
    LogProcEvent(QStringLiteral("Version check  ok, last release: ") + version, kLogVersion);
}
