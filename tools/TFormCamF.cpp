/*
 * Records from a capture device, shows the live picture and can also send it out as an RTP stream.
 * Each Play, Record or Record+Network Stream rebuilds the media player through
 * StartCapturePipeline. Every rebuild gets a new pipeline number, so error-console lines from an
 * older player are ignored. While a player runs, a 200 ms watch reports a failed capture, and a
 * recording whose file does not grow, in the red notice under the tool bar. Stop closes the
 * recording, removes it if it stayed nearly empty and, when the box is ticked, hands it to the
 * converter list. The settings are bound to the host's stored settings, and device listing,
 * picking, the clock and process jobs are reached through replaceable function members.
 */
#include "tools/TFormCamF.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/HandlerTask.h"
#include "common/OutputFiles.h"
#include "common/PlayerPanel.h"
#include "common/ProcessJob.h"
#include "common/RadioGroup.h"
#include "core/MainHost.h"
#include "core/UsageStat.h"
#include "platform/ToolLookup.h"
#include "tools/CameraCommands.h"
#include "tools/CameraWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// These keys are also read or written outside the binding table. The volume is stored only while
// playing, the folder when one is chosen, the size row by CbSamplerChange, and the bitrate and
// volume have an empty-value fallback in FormCreate.
const QString kVolumeKey = QStringLiteral("TrackBarRecorder->Position");
const QString kFolderKey = QStringLiteral("EditCamDir->Text");
const QString kSizeKey = QStringLiteral("CbSampler->ItemIndex");
const QString kBitrateKey = QStringLiteral("EditMaxVbr->Text");

// A recording whose file holds no more than this has written nothing: a
// failed one leaves a few bytes behind.
constexpr qint64 kFewBytes = 1024;

// Shows a non-editable list with the first row selected. It returns the row of the chosen text, or
// -1 on cancel. If two rows have the same text, indexOf maps either choice to the first of them.
int pickFromList(QWidget *parent, const QString &title, const QString &label, const QStringList &items)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, 0, false, &ok);
    return ok ? int(items.indexOf(chosen)) : -1;
}

// Rows stay parallel to the devices by index, so a picked row leads straight back to its device. A
// device whose name equals its id shows only the id; any other shows as "name (id)".
QStringList deviceRows(const QList<CaptureDevices::Device> &devices)
{
    QStringList rows;
    for (const CaptureDevices::Device &d : devices)
        rows << (d.name == d.id ? d.id : d.name + QStringLiteral(" (") + d.id + QLatin1Char(')'));
    return rows;
}

} // namespace

TFormCamF::TFormCamF(MainHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    // The code below lists devices, picks one, reads the time and makes process jobs only through
    // these members, so each can be replaced after construction.
    listVideoDevices = [] { return CaptureDevices::videoDevices(); };
    listAudioDevices = [] { return CaptureDevices::audioCaptureDevices(); };
    pickDevice = [this](QWidget *parent, const QString &title, const QStringList &items) {
        return pickFromList(parent, title, m_host.LangText(QStringLiteral("CamDeviceLabel")), items);
    };
    clock = [] { return QDateTime::currentDateTime(); };
    jobFactory = [](QObject *p) { return new ProcessJob(999, p); };
    // FormCreate must come after buildWindow, because the bindings point at the widgets it makes.
    buildWindow();
    FormCreate();
    // An MP4 recording is readable only once its player was stopped.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TFormCamF::stopOnExit);
}

TFormCamF::~TFormCamF()
{
    m_player.reset(); // stopped and released before the panel goes
}

void TFormCamF::buildWindow()
{
    setObjectName(QStringLiteral("FormCamF"));
    setWindowTitle(QStringLiteral("Camera Recorder & Streamer"));
    resize(720, 640);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    JvRollOut1 = new RollOut(QStringLiteral("JvRollOut1"), QStringLiteral("Video Source configuration"), this);
    column->addWidget(JvRollOut1);
    auto *grid = new QGridLayout(JvRollOut1->content());
    QWidget *box = JvRollOut1->content();
    auto label = [box](const QString &text) { return new QLabel(text, box); };
    auto edit = [box](QLineEdit *&e, const char *name, bool readOnly) {
        e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
    };
    auto button = [box](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, box);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false); // Enter in an edit presses no button
    };

    // Read-only: only the choose button fills the video device edit.
    edit(videoe, "videoe", true);
    button(ButVid, "ButVid", QStringLiteral("choose"));
    button(SpeedButton3, "SpeedButton3", QStringLiteral("VideoCapture device setup"));
    grid->addWidget(label(QStringLiteral("Video device:")), 0, 0);
    grid->addWidget(videoe, 0, 1, 1, 2);
    grid->addWidget(ButVid, 0, 3);
    grid->addWidget(SpeedButton3, 0, 4);

    CbSampler = new QComboBox(box);
    CbSampler->setObjectName(QStringLiteral("CbSampler"));
    CbSampler->addItems(CameraCommands::resolutionRows());
    // Row 0 is the default until a stored row is restored in FormCreate.
    CbSampler->setCurrentIndex(0);
    button(SpeedButton2, "SpeedButton2", QStringLiteral("?"));
    grid->addWidget(label(QStringLiteral("Resolution:")), 1, 0);
    grid->addWidget(CbSampler, 1, 1);
    grid->addWidget(SpeedButton2, 1, 2);

    edit(EditMaxVbr, "EditMaxVbr", false);
    // Default bitrate in Kbps, used when none is stored.
    EditMaxVbr->setText(QStringLiteral("2000"));
    button(SpeedButton4, "SpeedButton4", QStringLiteral("?"));
    grid->addWidget(label(QStringLiteral("Max video bitrate:")), 2, 0);
    auto *vbrRow = new QHBoxLayout;
    vbrRow->addWidget(EditMaxVbr);
    vbrRow->addWidget(label(QStringLiteral("Kbps")));
    grid->addLayout(vbrRow, 2, 1);
    grid->addWidget(SpeedButton4, 2, 2);

    edit(audioe, "audioe", true);
    button(SpeedButton1, "SpeedButton1", QStringLiteral("choose"));
    grid->addWidget(label(QStringLiteral("Audio device")), 3, 0);
    grid->addWidget(audioe, 3, 1, 1, 2);
    grid->addWidget(SpeedButton1, 3, 3);

    edit(EditCamDir, "EditCamDir", true);
    button(ButtonValaszt, "ButtonValaszt", QStringLiteral("choose"));
    grid->addWidget(label(QStringLiteral("Storage folder for recorded files")), 4, 0);
    grid->addWidget(EditCamDir, 4, 1, 1, 2);
    grid->addWidget(ButtonValaszt, 4, 3);

    RadioGroupRecordMode = new RadioGroup(QStringLiteral("RadioGroupRecordMode"), 2, box);
    RadioGroupRecordMode->setTitle(QStringLiteral("Record mode"));
    RadioGroupRecordMode->setItems(CameraCommands::recordModeCaptions());
    RadioGroupRecordMode->setItemIndex(1);
    grid->addWidget(RadioGroupRecordMode, 5, 0, 1, 5);

    CheckBoxSendList = new QCheckBox(
        QStringLiteral("After recording, the recorded file will load into the converter list automatically"),
        box);
    CheckBoxSendList->setObjectName(QStringLiteral("CheckBoxSendList"));
    grid->addWidget(CheckBoxSendList, 6, 0, 1, 5);
    CheckBoxDebug = new QCheckBox(QStringLiteral("Error consol on"), box);
    CheckBoxDebug->setObjectName(QStringLiteral("CheckBoxDebug"));
    grid->addWidget(CheckBoxDebug, 7, 0, 1, 5);

    const AddressGroup remote = makeAddressGroup(QStringLiteral("Rtp Network Stream"), QStringLiteral("Remote"),
                                                 QStringLiteral("GroupBoxRtp"), QStringLiteral("EditRemoteIp"),
                                                 QStringLiteral("EditRemotePort"), box);
    GroupBoxRtp = remote.box;
    EditRemoteIp = remote.ip;
    EditRemotePort = remote.port;
    grid->addWidget(GroupBoxRtp, 8, 0, 1, 5);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    const auto addToBar = [bar](QWidget *w) { bar->addWidget(w); };
    const QList<ToolRowButton> buttons = {{&ToolButton1, "ToolButton1", QStringLiteral("Play")},
                                          {&ToolButton2, "ToolButton2", QStringLiteral("Stop")},
                                          {&ToolButton3, "ToolButton3", QStringLiteral("Record")},
                                          {&ToolButton4, "ToolButton4", QStringLiteral("Record+Network Stream")}};
    TrackBarRecorder = addPlayerToolRow(bar, addToBar, buttons, QStringLiteral("TrackBarRecorder"));
    column->addWidget(bar);
    // Its own line under the tool bar: inside the bar the longer notice
    // fell into the bar's overflow and the user saw nothing.
    Label5 = makeNoticeLabel(QStringLiteral("Label5"), this);
    column->addWidget(Label5);

    Panel2 = new PlayerPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumSize(160, 120);
    column->addWidget(Panel2, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Ten seconds: after this, Timer1Timer hides the wait notice.
    Timer1->setInterval(10000);
    m_failWatch = new QTimer(this);
    // The failure watch checks every 200 ms, but only while a player plays.
    m_failWatch->setInterval(200);
    console = new ErrorConsole(this, m_host, CheckBoxDebug);

    new KeyFilter(EditMaxVbr, &CameraCommands::numberKey);      // EditMaxVbrKeyPress
    new KeyFilter(EditRemotePort, &CameraCommands::numberKey);  // EditRemotePortKeyPress
    new KeyFilter(EditRemoteIp, &CameraCommands::addressKey);   // EditRemoteIpKeyPress
    // Hovering ToolButton4 refreshes its enabled state from the record mode (see eventFilter).
    ToolButton4->installEventFilter(this);

    // Wraps a handler in guarded, under the given name. The name is always a string literal, so
    // the stored pointer stays valid.
    auto guard = [this](const char *where, void (TFormCamF::*handler)()) {
        return [this, where, handler] { guarded(where, [&] { (this->*handler)(); }); };
    };
    connect(ToolButton1, &QToolButton::clicked, this, guard("ToolButton1Click", &TFormCamF::ToolButton1Click));
    connect(ToolButton2, &QToolButton::clicked, this, guard("ToolButton2Click", &TFormCamF::ToolButton2Click));
    connect(ToolButton3, &QToolButton::clicked, this, guard("ToolButton3Click", &TFormCamF::ToolButton3Click));
    connect(ToolButton4, &QToolButton::clicked, this, guard("ToolButton4Click", &TFormCamF::ToolButton4Click));
    connect(ButVid, &QPushButton::clicked, this, guard("ButVidClick", &TFormCamF::ButVidClick));
    connect(SpeedButton1, &QPushButton::clicked, this, guard("SpeedButton1Click", &TFormCamF::SpeedButton1Click));
    // SpeedButton3Click is a coroutine, so it is started through startHandler rather than called
    // inside guarded.
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { startHandler(this, SpeedButton3Click()); });
    connect(SpeedButton2, &QPushButton::clicked, this, guard("SpeedButton2Click", &TFormCamF::SpeedButton2Click));
    connect(SpeedButton4, &QPushButton::clicked, this, guard("SpeedButton4Click", &TFormCamF::SpeedButton4Click));
    connect(ButtonValaszt, &QPushButton::clicked, this, guard("ButtonValasztClick", &TFormCamF::ButtonValasztClick));
    connect(Timer1, &QTimer::timeout, this, &TFormCamF::Timer1Timer);
    connect(m_failWatch, &QTimer::timeout, this, &TFormCamF::watchForFailure);
}

QList<SettingBinding> TFormCamF::bindings()
{
    using B = SettingBinding;
    // A stored row beyond this list selects nothing here; the main window
    // keeps a longer list under the same key.
    auto sizeRow = [this](const QString &stored, int count) {
        // Stored text that is not a number keeps the current row. A number outside the list
        // selects nothing: "9" with five rows gives -1.
        bool ok = false;
        const int row = stored.trimmed().toInt(&ok);
        if (!ok)
            return CbSampler->currentIndex();
        return (row >= 0 && row < count) ? row : -1;
    };
    QList<B> table;
    table << B{QStringLiteral("audioe->Text"), audioe, B::Text}
          << B{QStringLiteral("videoe->Text"), videoe, B::Text}
          << B{QStringLiteral("EditRemotePort->Text"), EditRemotePort, B::Text}
          << B{QStringLiteral("EditRemoteIp->Text"), EditRemoteIp, B::Text}
          << B{kBitrateKey, EditMaxVbr, B::Text}
          << B{QStringLiteral("RadioGroupRecordMode->ItemIndex"), RadioGroupRecordMode, B::RadioRow, 0,
               [this] { RadioGroupRecordModeClick(); }}
          << B{kVolumeKey, TrackBarRecorder, B::Position, 0, {}, false}
          << B{QStringLiteral("CheckBoxSendList->Checked"), CheckBoxSendList, B::Checked}
          << B{kFolderKey, EditCamDir, B::Text, 0, {}, false}
          << B{kSizeKey, CbSampler, B::ListRow, 0, {}, false, sizeRow}; // CbSamplerChange stores it
    return table;
}

void TFormCamF::FormCreate()
{
    const QList<SettingBinding> table = bindings();
    // The bitrate and the volume are read back only when one was stored.
    auto read = [this, &table](const QString &key) {
        // With nothing stored for the bitrate or the volume, storedValue of that key's binding is
        // used instead of the empty text.
        const QString value = m_host.ReadSetting(key);
        if (value.isEmpty() && (key == kBitrateKey || key == kVolumeKey))
            for (const SettingBinding &b : table)
                if (b.key == key)
                    return storedValue(b);
        return value;
    };
    restoreBindings(read, table);
    storeBindings(this, [this](const QString &key, const QString &value) { m_host.WriteSetting(key, value); },
                  table);
    // These handlers are connected only after the restore, so restoring values triggers none of
    // them.
    connect(RadioGroupRecordMode, &RadioGroup::clicked, this, &TFormCamF::RadioGroupRecordModeClick);
    connect(CbSampler, &QComboBox::activated, this, &TFormCamF::CbSamplerChange);
    connect(TrackBarRecorder, &QSlider::valueChanged, this, &TFormCamF::TrackBarRecorderChange);
    CbSamplerChange(); // the row this list shows, written back once
}

// This is connected to activated, which fires on a user's choice and not on setCurrentIndex. So
// only a user's pick and the call at the end of FormCreate write the row.
void TFormCamF::CbSamplerChange()
{
    // Never "-1": the main window's size row under the same key survives.
    if (CbSampler->currentIndex() >= 0)
        m_host.WriteSetting(kSizeKey, QString::number(CbSampler->currentIndex()));
}

bool TFormCamF::eventFilter(QObject *watched, QEvent *event)
{
    // Hovering the network button refreshes its enabled state, in case the mode changed without a
    // click.
    if (watched == ToolButton4 && event->type() == QEvent::Enter)
        ToolButton4MouseEnter();
    return QDialog::eventFilter(watched, event);
}

void TFormCamF::RadioGroupRecordModeClick()
{
    // The Mpeg4 record mode disables Record+Network Stream; every other mode enables it.
    ToolButton4->setEnabled(RadioGroupRecordMode->itemIndex() != CameraCommands::Mpeg4);
}

void TFormCamF::ToolButton4MouseEnter() { RadioGroupRecordModeClick(); }

void TFormCamF::showWaitNotice()
{
    // Restarting Timer1 gives the notice a full ten seconds again, even if one was already
    // running.
    Label5->setText(QStringLiteral("Wait 5-8 seconds..."));
    Label5->setVisible(true);
    Timer1->start();
}

void TFormCamF::Timer1Timer()
{
    Label5->setVisible(false);
    Timer1->stop();
}

bool TFormCamF::recordInputsAcceptable(bool network)
{
    // Three checks, in order: the storage folder, then the bitrate's digits, then (for streaming
    // only) the remote address. The first problem found is shown in one message, and false stops
    // the start.
    QString problem = CameraCommands::storageFolderProblem(EditCamDir->text(), langText());
    if (problem.isEmpty() && !CameraCommands::isBitrate(EditMaxVbr->text()))
        problem = m_host.LangText(QStringLiteral("CamBitrateDigits"));
    if (problem.isEmpty() && network
        && !(CameraCommands::isIpv4Address(EditRemoteIp->text())
             && CameraCommands::isPort(EditRemotePort->text())))
        problem = m_host.LangText(QStringLiteral("CamRemoteAddress"));
    if (problem.isEmpty())
        return true;
    dialogs().message(this, problem);
    return false;
}

void TFormCamF::ToolButton1Click()
{
    // Play records nothing, so it skips the record checks and forgets the path of any earlier
    // recording.
    showWaitNotice();
    CaptureRunning = true;
    RecordedFilePath.clear();
    StartCapturePipeline(true, false);
}

void TFormCamF::ToolButton3Click()
{
    if (!recordInputsAcceptable(false))
        return;
    // StartCapturePipeline reads StreamRequested to decide whether a network part goes into the
    // stream output.
    StreamRequested = false;
    showWaitNotice();
    CaptureRunning = true;
    StartCapturePipeline(true, true);
}

void TFormCamF::ToolButton4Click()
{
    // Empty fields get their own fixed message before the general checks run.
    if (EditRemoteIp->text().isEmpty() || EditRemotePort->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Error: Ip address and port empty!"));
        return;
    }
    if (!recordInputsAcceptable(true))
        return;
    StreamRequested = true;
    showWaitNotice();
    CaptureRunning = true;
    StartCapturePipeline(true, true);
}

void TFormCamF::ToolButton2Click()
{
    // An exception anywhere in stopping or handing over ends the handler with nothing shown.
    try {
        CaptureRunning = false;
        m_failWatch->stop();
        m_recordingUnproven = false;
        // With a player present, this call only stops it; the player object stays.
        StartCapturePipeline(false, false); // the file is closed on return
        // The Stop that ends a recording settles it: a later Stop hands
        // nothing over again.
        const bool pending = std::exchange(m_handOverPending, false);
        // Nothing is handed over when no recording is pending, the path is blank, or the file is
        // gone.
        if (!pending || RecordedFilePath.trimmed().isEmpty() || !QFileInfo::exists(RecordedFilePath))
            return;
        // A file of 1024 bytes or less is removed and reported as a failed recording, unless a
        // failure notice already shows.
        if (dropEmptyRecording(RecordedFilePath)) {
            if (!m_failNoticeShown)
                showFailureNotice(QStringLiteral("CamRecordingFailed"));
            return;
        }
        // The file reaches the converter list only if the capture did not fail, the stream was not
        // lost and the box is ticked.
        if (!captureFailed() && !m_streamLost && CheckBoxSendList->isChecked())
            m_host.AddFileToList(RecordedFilePath);
    } catch (...) {
    }
}

bool TFormCamF::captureFailed() const
{
    // A capture counts as failed when no player could be made, or when the player reports failure.
    return m_createFailed || (m_player && m_player->failed());
}

void TFormCamF::watchForFailure()
{
    // A failure is checked first; the proof of a recording is checked only while the capture still
    // runs.
    if (captureFailed()) {
        m_failWatch->stop();
        m_recordingUnproven = false;
        // Nothing more comes into the file of a capture that failed: when it
        // holds nothing it goes now, not at the next Stop or start.
        dropEmptyRecording(m_liveRecording);
        if (!m_failNoticeShown)
            showFailureNotice(QStringLiteral("CamCaptureFailed"));
        return;
    }
    if (!m_recordingUnproven)
        return;
    // The recording proves itself by writing; a file that stays empty (a
    // full disk, a folder gone) gets the notice and is handed nowhere.
    if (QFileInfo(RecordedFilePath).size() > kFewBytes) {
        m_recordingUnproven = false;
        if (m_failNoticeShown && !m_streamLost) { // it was only slow
            m_failNoticeShown = false;
            Label5->setVisible(false);
        }
    } else if (!m_failNoticeShown && m_recordingClock.hasExpired(recordingProofTime.count())) {
        showFailureNotice(QStringLiteral("CamRecordingFailed"));
    }
}

bool TFormCamF::dropEmptyRecording(const QString &path)
{
    const QFileInfo file(path);
    // Nothing is removed for an empty path, a path that is not a file, or a file larger than 1024
    // bytes. An 800-byte file goes; a 2048-byte one stays. The result says whether a file was
    // removed.
    if (path.isEmpty() || !file.isFile() || file.size() > kFewBytes)
        return false;
    QFile::remove(path);
    return true;
}

void TFormCamF::showFailureNotice(const QString &key)
{
    // The flag keeps later checks from showing a notice again. Stopping Timer1 keeps the wait
    // notice's timeout from hiding this one.
    m_failNoticeShown = true;
    Timer1->stop(); // the notice stays until the next start
    Label5->setText(m_host.LangText(key));
    Label5->setVisible(true);
}

void TFormCamF::watchLibraryLine(int pipeline, const QString &line)
{
    // Only the current pipeline's lines count, and only the first lost-stream line acts.
    if (pipeline != m_pipeline || m_streamLost || !CameraCommands::reportsLostStream(line))
        return;
    m_streamLost = true;
    showFailureNotice(QStringLiteral("CamStreamLost"));
}

LangLookup TFormCamF::langText() const
{
    // The lambda captures this, so it must not outlive the window.
    return [this](const QString &key) { return m_host.LangText(key); };
}

void TFormCamF::stopOnExit()
{
    // This only stops the player; the player object stays until the window goes.
    m_failWatch->stop();
    if (m_player)
        m_player->stop();
}

void TFormCamF::StartCapturePipeline(bool play, bool record)
{
    // A running player is only stopped by play == false. Every other call builds a new player.
    if (m_player && !play) {
        m_player->stop();
        return;
    }
    // The recording of the player being replaced is remembered. It is removed below only if it
    // stayed at 1024 bytes or less once reset has closed it.
    const QString previous = m_player ? m_liveRecording : QString();
    m_player.reset(); // stops and releases player and instance; a recording is closed
    m_liveRecording.clear();
    dropEmptyRecording(previous);
    // Each start clears the previous run's failure and recording state.
    m_createFailed = false;
    m_failNoticeShown = false;
    m_streamLost = false;
    m_handOverPending = false;
    m_recordingUnproven = false;
    m_failWatch->stop();
    // The watcher closure below captures this number, so lines from a player made earlier are
    // ignored.
    const int pipeline = ++m_pipeline;

    QStringList args = CheckBoxDebug->isChecked() ? PlayerArgs::kWithLogger : PlayerArgs::kQuiet;
    CameraCommands::CaptureSource capture;
    // A test source, when set, replaces the chosen devices and resolution.
    if (testSource) {
        capture.source = *testSource;
        capture.options = testSourceOptions;
    } else {
        // With no resolution row selected, the size is empty.
        const QString size = CbSampler->currentIndex() >= 0 ? CbSampler->currentText() : QString();
        capture = CameraCommands::captureSource(videoe->text(), audioe->text(), size);
    }

    if (record) {
        const int mode = RadioGroupRecordMode->itemIndex();
        TUsageStat usage;
        usage.VCodec = RadioGroupRecordMode->itemText(mode);
        usage.starttime = usageTimeNow();
        // A new usage record starts and ends at the same moment.
        usage.endtime = usage.starttime;
        usage.StartCounter = QString::number(m_host.startCounter());
        m_host.appendUsage(usage);

        const QString extension = CameraCommands::recordingExtension(mode);
        // A free name: a second start within one second keeps the first file.
        const QString base = freeBaseName(
            CameraCommands::baseName(EditCamDir->text(), clock()), extension);
        const QString network =
            CameraCommands::networkPart(StreamRequested, EditRemoteIp->text(), EditRemotePort->text());
        const QString sout =
            CameraCommands::streamOutputOption(mode, EditMaxVbr->text(), base, network);
        // An empty stream output means nothing is recorded and the player only shows the capture.
        // The recording's proof is awaited only when it also plays.
        if (!sout.isEmpty()) {
            capture.options << sout;
            RecordedFilePath = base + extension;
            m_liveRecording = RecordedFilePath;
            m_handOverPending = true;
            // muxWaitArgument is added to the player's own arguments, not to the capture options.
            args << CameraCommands::muxWaitArgument();
            m_recordingUnproven = play;
            m_recordingClock.start();
        }
    }

    m_player = mediaPlayers().create(args, capture.source, capture.options);
    if (!m_player) {
        // With no player, the immediate watchForFailure shows the failure notice and removes a
        // near-empty file, if one exists.
        m_createFailed = true;
        watchForFailure();
        return;
    }
    // Only a recording gets a line watcher, bound to this start's pipeline number.
    if (m_liveRecording.isEmpty())
        console->attach(*m_player);
    else // a recording also watches for a stream that came too late
        console->attach(*m_player, [this, pipeline](const QString &line) { watchLibraryLine(pipeline, line); });
    Panel2->bind(*m_player);
    // The volume is set after play, and the first failure check runs at once rather than after 200
    // ms.
    if (play) {
        m_player->play();
        m_player->setVolume(TrackBarRecorder->value());
        m_failWatch->start();
        watchForFailure();
    }
}

void TFormCamF::TrackBarRecorderChange()
{
    // A slider moved while nothing plays is neither stored nor applied.
    if (!m_player || m_player->isPlaying() != 1)
        return;
    m_host.WriteSetting(kVolumeKey, QString::number(TrackBarRecorder->value()));
    m_player->setVolume(TrackBarRecorder->value());
}

void TFormCamF::ButVidClick()
{
    // With no devices, a message is shown. Cancel leaves the edit unchanged, and a pick stores the
    // device's id, not the row text.
    const QList<CaptureDevices::Device> devices = listVideoDevices();
    if (devices.isEmpty()) {
        dialogs().message(this, m_host.LangText(QStringLiteral("CamNoVideoDevice")));
        return;
    }
    const int row = pickDevice(this, m_host.LangText(QStringLiteral("CamSelectVideoDevice")), deviceRows(devices));
    if (row >= 0 && row < devices.size())
        videoe->setText(devices.at(row).id);
}

void TFormCamF::SpeedButton1Click()
{
    const QList<CaptureDevices::Device> devices = listAudioDevices();
    if (devices.isEmpty()) {
        dialogs().message(this, m_host.LangText(QStringLiteral("CamNoAudioDevice")));
        return;
    }
    const int row = pickDevice(this, m_host.LangText(QStringLiteral("CamSelectAudioDevice")), deviceRows(devices));
    if (row >= 0 && row < devices.size())
        audioe->setText(devices.at(row).id);
}

QCoro::Task<> TFormCamF::SpeedButton3Click()
{
    // Setup is refused while a capture runs. Otherwise the device is chosen first, so qv4l2 gets
    // "-d" with it, and without a chosen device qv4l2 starts with no arguments.
    if (CaptureRunning) {
        dialogs().message(this, QStringLiteral("Please first push the stop button"));
        co_return;
    }
    guarded("ButVidClick", [this] { ButVidClick(); });
    const QString setup = findTool(QStringLiteral("qv4l2"));
    if (setup.isEmpty()) {
        dialogs().message(this, m_host.LangText(QStringLiteral("CamSetupNeedsQv4l2")));
        co_return;
    }
    QStringList args;
    if (!videoe->text().isEmpty())
        args << QStringLiteral("-d") << videoe->text();
    // The job belongs to this run, not to the window.
    std::unique_ptr<ProcessJob> job(jobFactory(nullptr));
    // The handler resumes when the run finishes, and the job is destroyed then, with the coroutine
    // frame.
    co_await job->run(setup, args);
}

void TFormCamF::SpeedButton2Click()
{
    dialogs().message(this, QStringLiteral("Not all digital cameras give you a choice of video sizes to "
                                           "select from but only take one size. ")
                                + QLatin1Char('\n')
                                + QStringLiteral(" To find out the resolution of your video check your "
                                                 "camera's user's manual."));
}

void TFormCamF::SpeedButton4Click()
{
    // 28 hyphens separate the codec groups in the message.
    const QString hyphens(28, QLatin1Char('-'));
    QStringList lines;
    lines << QStringLiteral("Recommended bitrates ") << QStringLiteral("MPEG2: 320x240 : ~ 600 Kbps")
          << QStringLiteral("MPEG2: 640x480 : ~ 2400 Kbps") << hyphens
          << QStringLiteral("MPEG4: 320x240 : ~ 400 Kbps") << QStringLiteral("MPEG4: 640x480 : ~ 1600 Kbps")
          << hyphens << QStringLiteral("H.264: 320x240 : ~ 250 Kbps")
          << QStringLiteral("H.264: 640x480 : ~ 1000 Kbps");
    dialogs().message(this, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TFormCamF::ButtonValasztClick()
{
    const QString folder = dialogs().chooseFolder(this, QStringLiteral("Select directory"));
    // An empty result, as from cancelling, changes nothing.
    if (folder.isEmpty())
        return;
    // A chosen folder gets the same check as before a recording. A rejected one leaves the edit
    // and the stored setting as they were; an accepted one is stored at once.
    const QString problem = CameraCommands::storageFolderProblem(folder, langText());
    if (!problem.isEmpty()) {
        dialogs().message(this, problem);
        return;
    }
    EditCamDir->setText(folder);
    m_host.WriteSetting(kFolderKey, folder);
}
