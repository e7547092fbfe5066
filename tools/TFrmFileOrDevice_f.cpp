#include "tools/TFrmFileOrDevice_f.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/JobRegistry.h"
#include "core/MainHost.h"
#include "platform/OpticalDrives.h"
#include "platform/ToolLookup.h"
#include "tools/RipCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

TFrmFileOrDevice_f *FrmFileOrDevice_f = nullptr;

namespace {

// Wakes the title runner when a chunk has come or the job has ended.
class RipWake : public QObject
{
    Q_OBJECT
signals:
    void poke();
};

// Awaits `task`, then calls `done`.
QCoro::Task<ProcessOutcome> thenCall(QCoro::Task<ProcessOutcome> task, std::function<void()> done)
{
    const ProcessOutcome outcome = co_await task;
    done();
    co_return outcome;
}

const QString kDvdPathKey = QStringLiteral("lbDvdpath->Caption");
// What mencoder prints for a title it cannot open.
const QLatin1String kOpenFailure("Cannot open file");
// The log shows the latest chunk at most this often: mencoder prints a
// progress line per frame, faster than anyone can read.
constexpr int kLogIntervalMs = 100;

// What a file looked like before a title ran, to tell a file that this title
// wrote from one left by an earlier run.
struct FileState
{
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;

    static FileState of(const QString &path)
    {
        const QFileInfo info(path);
        return {info.exists(), info.size(), info.lastModified()};
    }
};

bool writtenSince(const FileState &before, const QString &path)
{
    const FileState after = FileState::of(path);
    if (!after.exists || after.size <= 0)
        return false;
    return !before.exists || after.size != before.size || after.modified != before.modified;
}

QPixmap successPicture()
{
    QPixmap picture(105, 105);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2e, 0x9d, 0x4b));
    p.setPen(QPen(QColor(0x1d, 0x6b, 0x32), 3));
    p.drawEllipse(QRectF(3, 3, 99, 99));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(17);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("SUCCESS"));
    return picture;
}

QString filesText(int made)
{
    return made == 1 ? QStringLiteral("1 file was made.") : QStringLiteral("%1 files were made.").arg(made);
}

} // namespace

TFrmFileOrDevice_f::TFrmFileOrDevice_f(MainHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("FrmFileOrDevice_f"));
    if (!FrmFileOrDevice_f)
        FrmFileOrDevice_f = this;
    buildFrame();
    connect(BtDevice, &QPushButton::clicked, this, [this] { guarded("BtDeviceClick", [this] { BtDeviceClick(); }); });
    connect(BtIso, &QPushButton::clicked, this, [this] { guarded("BtIsoClick", [this] { BtIsoClick(); }); });
    connect(BtRibbedDirValaszt, &QPushButton::clicked, this,
            [this] { guarded("BtRibbedDirValasztClick", [this] { BtRibbedDirValasztClick(); }); });
    // The run goes on by itself; the slot drops its task.
    connect(BtRippeles, &QPushButton::clicked, this, [this] { BtRippelesClick(); });
    connect(BtMegszakit, &QPushButton::clicked, this,
            [this] { guarded("BtMegszakitClick", [this] { BtMegszakitClick(); }); });
    FormCreate();
}

TFrmFileOrDevice_f::~TFrmFileOrDevice_f()
{
    if (FrmFileOrDevice_f == this)
        FrmFileOrDevice_f = nullptr;
}

void TFrmFileOrDevice_f::buildFrame()
{
    setWindowTitle(QStringLiteral("ZuvoVideoConverter - könnyű rippelés"));
    resize(624, 351);

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    Grdvdeszk = named(new QGroupBox(QStringLiteral("DVD eszköz"), this), "Grdvdeszk");
    BtDevice = named(new QPushButton(QStringLiteral("dvd eszköz vagy VIDEO_TS könyvtár"), Grdvdeszk), "BtDevice");
    lbDvdpath = named(new QLabel(QStringLiteral("lbDvdpath"), Grdvdeszk), "lbDvdpath");
    auto *deviceRow = new QHBoxLayout(Grdvdeszk);
    deviceRow->addWidget(BtDevice);
    deviceRow->addWidget(lbDvdpath, 1);
    DeviceMenu = named(new QMenu(this), "DeviceMenu");

    GrdvdFile = named(new QGroupBox(QStringLiteral("DVD ISO"), this), "GrdvdFile");
    BtIso = named(new QPushButton(QStringLiteral("DVD ISO file"), GrdvdFile), "BtIso");
    LbIsoPath = named(new QLabel(QStringLiteral("LbIsoPath"), GrdvdFile), "LbIsoPath");
    auto *isoRow = new QHBoxLayout(GrdvdFile);
    isoRow->addWidget(BtIso);
    isoRow->addWidget(LbIsoPath, 1);

    GrBeallitas = named(new QGroupBox(QStringLiteral("GrBeallitas"), this), "GrBeallitas");
    LbRipNyelvValasztas = named(
        new QLabel(QStringLiteral("válaszd ki a nyelvi kódot. Ezzel a hang szinkronnal kerül rippelésre a dvd."),
                   GrBeallitas),
        "LbRipNyelvValasztas");
    CbAlang = named(new QComboBox(GrBeallitas), "CbAlang");
    CbAlang->addItems(ripLanguageCodes());
    LbNyelSzoveg = named(
        new QLabel(QStringLiteral("válaszd ki a nyelvi kódot. Ezzel a felirattal kerül rippelésre a dvd."),
                   GrBeallitas),
        "LbNyelSzoveg");
    CmSlang = named(new QComboBox(GrBeallitas), "CmSlang");
    CmSlang->addItem(ripNoSubtitle());
    CmSlang->addItems(ripLanguageCodes());
    LbRippedFiles = named(new QLabel(QStringLiteral("Rippelt file-ok tároló pammája"), GrBeallitas), "LbRippedFiles");
    EdRippedRir = named(new QLineEdit(QStringLiteral("EdRippedRir"), GrBeallitas), "EdRippedRir");
    BtRibbedDirValaszt = named(new QPushButton(QStringLiteral("kiválaszt"), GrBeallitas), "BtRibbedDirValaszt");
    ChKesobbListahozAd =
        named(new QCheckBox(QStringLiteral("később velantrix listához adja"), GrBeallitas), "ChKesobbListahozAd");
    auto *settings = new QGridLayout(GrBeallitas);
    settings->addWidget(LbRipNyelvValasztas, 0, 0);
    settings->addWidget(CbAlang, 0, 1);
    settings->addWidget(LbNyelSzoveg, 1, 0);
    settings->addWidget(CmSlang, 1, 1);
    settings->addWidget(LbRippedFiles, 2, 0, 1, 2);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(EdRippedRir, 1);
    folderRow->addWidget(BtRibbedDirValaszt);
    settings->addLayout(folderRow, 3, 0, 1, 2);
    settings->addWidget(ChKesobbListahozAd, 4, 0, 1, 2);
    settings->setColumnStretch(0, 1);
    CbAlang->setMinimumWidth(80);
    CmSlang->setMinimumWidth(80);
    // The headings are long sentences: two lines each.
    for (QLabel *heading : {LbRipNyelvValasztas, LbNyelSzoveg}) {
        heading->setWordWrap(true);
        heading->setMinimumHeight(2 * heading->fontMetrics().lineSpacing() + 4);
    }

    BtRippeles = named(new QPushButton(QStringLiteral("GO RIP"), this), "BtRippeles");
    BtMegszakit = named(new QPushButton(QStringLiteral("Megszakít"), this), "BtMegszakit");
    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(successPicture());
    Image1->setFixedSize(105, 105);
    Image1->hide();
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtRippeles);
    buttons->addWidget(BtMegszakit);
    buttons->addWidget(Image1, 0, Qt::AlignHCenter);
    buttons->addStretch(1);

    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setReadOnly(true);
    MeRipLog = named(new QPlainTextEdit(this), "MeRipLog");
    MeRipLog->setReadOnly(true);
    m_logTimer = new QTimer(this);
    m_logTimer->setSingleShot(true);
    m_logTimer->setInterval(kLogIntervalMs);
    connect(m_logTimer, &QTimer::timeout, this, [this] {
        if (m_chunkWaits) {
            m_chunkWaits = false;
            showLatest(m_latestChunk);
        }
    });

    auto *top = new QHBoxLayout;
    auto *sources = new QVBoxLayout;
    sources->addWidget(Grdvdeszk);
    sources->addWidget(GrdvdFile);
    sources->addWidget(GrBeallitas);
    top->addLayout(sources, 1);
    top->addLayout(buttons);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(top);
    whole->addWidget(Edit1);
    whole->addWidget(MeRipLog, 1);
}

QList<SettingBinding> TFrmFileOrDevice_f::settingBindings()
{
    QList<SettingBinding> table;
    // The device path is a label: restored here, stored when a device is chosen.
    table << SettingBinding{kDvdPathKey, nullptr, SettingBinding::Text, 0,
                            [this] { lbDvdpath->setText(m_host.ReadSetting(kDvdPathKey)); }, false};
    // The ISO path is never stored: each start begins without one.
    table << SettingBinding{QString(), nullptr, SettingBinding::Text, 0, [this] { LbIsoPath->clear(); }, false};
    table << SettingBinding{QStringLiteral("EdRippedRir->Text"), EdRippedRir, SettingBinding::Text};
    table << SettingBinding{QStringLiteral("CbAlang->ItemIndex"), CbAlang, SettingBinding::ListRow};
    table << SettingBinding{QStringLiteral("CmSlang->ItemIndex"), CmSlang, SettingBinding::ListRow};
    table << SettingBinding{QStringLiteral("ChKesobbListahozAd->Checked"), ChKesobbListahozAd,
                            SettingBinding::Checked};
    return table;
}

void TFrmFileOrDevice_f::FormCreate()
{
    const QList<SettingBinding> table = settingBindings();
    // Stores first: a restore that changes the folder text or the check box
    // writes the value back, as a change by the user would.
    storeBindings(this, [this](const QString &key, const QString &value) { m_host.WriteSetting(key, value); },
                  table);
    restoreBindings([this](const QString &key) { return m_host.ReadSetting(key); }, table);
}

void TFrmFileOrDevice_f::showEvent(QShowEvent *event)
{
    // The first show centres the window on the main window; later shows
    // keep where the user put it.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        const QRect over = parentWidget()->window()->frameGeometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    FormShow();
    QWidget::showEvent(event);
}

void TFrmFileOrDevice_f::FormShow()
{
    // The captions follow the language chosen at the time of showing.
    const QString p = QStringLiteral("FrmFileOrDevice_f->");
    auto text = [&](const QString &key) { return m_host.LangText(p + key); };
    Grdvdeszk->setTitle(text(QStringLiteral("Grdvdeszk->Caption")));
    GrdvdFile->setTitle(text(QStringLiteral("GrdvdFile->Caption")));
    GrBeallitas->setTitle(text(QStringLiteral("GrBeallitas->Caption")));
    LbRipNyelvValasztas->setText(text(QStringLiteral("LbRipNyelvValasztas->Caption")));
    LbNyelSzoveg->setText(text(QStringLiteral("LbNyelSzoveg->Caption")));
    ChKesobbListahozAd->setText(text(QStringLiteral("ChKesobbListahozAd->Caption")));
    BtRibbedDirValaszt->setText(text(QStringLiteral("BtRibbedDirValaszt->Caption")));
    BtMegszakit->setText(text(QStringLiteral("BtMegszakit->Caption")));
    setWindowTitle(text(QStringLiteral("Caption")));
    LbRippedFiles->setText(text(QStringLiteral("LbRippedFiles->Caption")));
    BtRippeles->setText(text(QStringLiteral("BtRippeles->Caption")));
    BtDevice->setText(text(QStringLiteral("BtDevice->Caption")));
    RipPrefixPrompt = m_host.LangText(QStringLiteral("FeldolgozandoFileNeveMiLegyen"));
}

void TFrmFileOrDevice_f::chooseDevice(const QString &path)
{
    lbDvdpath->setText(path);
    LbIsoPath->clear();
    m_host.WriteSetting(kDvdPathKey, path);
}

void TFrmFileOrDevice_f::BtDeviceClick()
{
    auto chooseFolder = [this] {
        // mencoder reads a disc folder as well as its VIDEO_TS folder.
        const QString folder = dialogs().chooseFolder(this, QStringLiteral("Select DVD device"));
        if (!folder.isEmpty())
            chooseDevice(folder);
    };
    const QStringList drives = opticalDrives(sysBlockRoot);
    if (drives.isEmpty()) {
        chooseFolder();
        return;
    }
    // The drives found, and the chooser for a disc folder.
    DeviceMenu->clear();
    for (const QString &drive : drives)
        connect(DeviceMenu->addAction(drive), &QAction::triggered, this, [this, drive] { chooseDevice(drive); });
    DeviceMenu->addSeparator();
    connect(DeviceMenu->addAction(QStringLiteral("Select DVD device...")), &QAction::triggered, this,
            [this, chooseFolder] { guarded("BtDeviceClick", chooseFolder); });
    DeviceMenu->popup(BtDevice->mapToGlobal(QPoint(0, BtDevice->height())));
}

void TFrmFileOrDevice_f::BtIsoClick()
{
    const QStringList files = dialogs().openFiles(this, QString(), qtFileFilter(QStringLiteral("*.iso|*.iso")), true);
    // The last existing file of the choice stays.
    for (const QString &file : files) {
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        LbIsoPath->setText(file);
        lbDvdpath->clear();
    }
}

void TFrmFileOrDevice_f::BtRibbedDirValasztClick()
{
    const QString folder = dialogs().chooseFolder(this, QStringLiteral("Select Ripper Output directory"));
    if (!folder.isEmpty())
        EdRippedRir->setText(folder); // its change stores it
}

void TFrmFileOrDevice_f::setRunning(bool running)
{
    m_running = running;
    BtRippeles->setEnabled(!running);
}

void TFrmFileOrDevice_f::BtMegszakitClick() { RipStop(); }

void TFrmFileOrDevice_f::RipStop()
{
    // "GO RIP" comes back when the stopped run has returned.
    RipStopFlag = 1;
    m_stopRequested = m_running;
    if (m_job)
        m_job->stop();
}

QCoro::Task<> TFrmFileOrDevice_f::BtRippelesClick()
{
    if (m_running)
        co_return;
    QPointer<TFrmFileOrDevice_f> self(this);
    try {
        // The source: an ISO image, or a drive or disc folder, which wins.
        QString source;
        if (!LbIsoPath->text().trimmed().isEmpty())
            source = LbIsoPath->text();
        if (!lbDvdpath->text().trimmed().isEmpty())
            source = lbDvdpath->text();
        if (source.isEmpty()) {
            dialogs().message(this, QStringLiteral("Choose a DVD drive, a DVD folder or an ISO file first."));
            co_return;
        }
        const QString mencoder = findTool(QStringLiteral("mencoder"));
        if (mencoder.isEmpty()) {
            dialogs().message(this, QStringLiteral("mencoder was not found. Install the mencoder package to rip DVDs."));
            co_return;
        }
        const QString folderProblem = ripFolderProblem(EdRippedRir->text());
        if (!folderProblem.isEmpty()) {
            dialogs().message(this, folderProblem);
            co_return;
        }

        TUsageStat record;
        record.starttime = usageTimeNow();
        // A stop pressed while nothing ran does not end this run.
        RipStopFlag = 0;
        m_stopRequested = false;
        RipOpenFailCount = 0;
        setRunning(true);
        const auto idleAgain = qScopeGuard([self] {
            if (self)
                self->setRunning(false);
        });
        Image1->hide();

        QString prefix = QStringLiteral("tmp");
        if (!dialogs().inputBox(this, QStringLiteral("File prefix"), RipPrefixPrompt, prefix))
            prefix = QStringLiteral("tmp");
        if (!self)
            co_return;
        if (!ripPrefixAllowed(prefix)) {
            dialogs().message(this, QStringLiteral("The file prefix must not hold \"/\": the files would be "
                                                   "written outside the output folder."));
            co_return;
        }

        RipChunkCount = 0;
        const QString audio = ripLanguageArgument(CbAlang->currentText());
        const QString subtitle = ripLanguageArgument(CmSlang->currentText());

        enum class End { AllTitles, Stopped, OpenFailures, FolderGone, NotStarted } end = End::AllTitles;
        QString problem;
        int made = 0;
        int lastTitle = 0;
        {
            // The run, pauses included, is a job the close path knows.
            JobRegistration registration(this, [this] { RipStop(); });
            for (int title = 1; title <= 100; ++title) {
                // The folder and the add-to-list box count from the next title on.
                const QString folder = EdRippedRir->text();
                problem = ripFolderProblem(folder);
                if (!problem.isEmpty()) {
                    end = End::FolderGone;
                    break;
                }
                const QString output = ripOutputPath(folder, prefix, title);
                const FileState before = FileState::of(output);
                const ProcessOutcome outcome =
                    co_await RunRipTool(mencoder, ripArguments(title, source, audio, subtitle, output));
                if (!self)
                    co_return;
                lastTitle = title;
                if (!outcome.started) { // mencoder went away during the run
                    problem = outcome.errorString;
                    end = End::NotStarted;
                    break;
                }

                showLog(QStringLiteral("working ... "));
                co_await QCoro::sleepFor(titlePause);
                if (!self)
                    co_return;
                showLog(QString());

                // Only a title that mencoder finished, and whose file it wrote
                // now, counts: not a stopped one, not an earlier run's file.
                const bool ripped = outcome.succeeded() && writtenSince(before, output);
                if (ripped)
                    ++made;
                if (RipStopFlag != 1 && ChKesobbListahozAd->isChecked() && ripped)
                    m_host.AddFileToList(output);
                if (RipStopFlag == 1) {
                    RipStopFlag = 0;
                    end = m_stopRequested ? End::Stopped : End::OpenFailures;
                    break;
                }
            }
        }
        m_stopRequested = false;

        QString summary;
        switch (end) {
        case End::AllTitles:
            summary = QStringLiteral("Ripping finished after title %1.").arg(lastTitle);
            break;
        case End::Stopped:
            summary = QStringLiteral("Ripping was stopped at title %1.").arg(lastTitle);
            break;
        case End::OpenFailures:
            summary = QStringLiteral("Ripping ended after title %1: %2 titles could not be opened (the disc "
                                     "holds no more titles, or it cannot be read).")
                          .arg(lastTitle)
                          .arg(RipOpenFailCount);
            break;
        case End::FolderGone:
            summary = QStringLiteral("Ripping ended before title %1: %2").arg(lastTitle + 1).arg(problem);
            break;
        case End::NotStarted:
            summary = QStringLiteral("Ripping ended: mencoder could not be started (%1).").arg(problem);
            break;
        }
        summary += u' ' + filesText(made);
        showLog(summary);
        // The picture reads SUCCESS: only for a run that went through and made files.
        Image1->setVisible(end == End::AllTitles && made > 0);

        record.VCodec = QStringLiteral("RIP");
        record.endtime = usageTimeNow();
        record.StartCounter = QString::number(m_host.startCounter());
        m_host.appendUsage(record);
        setRunning(false);
        emit ripEnded();
        if (end == End::FolderGone)
            dialogs().message(this, problem);
    } catch (const std::exception &e) {
        Application::reportException(QStringLiteral("BtRippelesClick"), QString::fromUtf8(e.what()));
    } catch (...) {
        Application::reportException(QStringLiteral("BtRippelesClick"), QString());
    }
}

void TFrmFileOrDevice_f::showChunk(const QString &chunk)
{
    if (RipOpenFailCount > 5)
        RipStopFlag = 1;
    if (++RipChunkCount == 2)
        Edit1->setText(chunk);
    showLatest(chunk);
}

void TFrmFileOrDevice_f::showLatest(const QString &chunk)
{
    // The first chunk shows at once; those that follow within the interval
    // leave only the latest, shown when it is over.
    if (m_logTimer->isActive()) {
        m_latestChunk = chunk;
        m_chunkWaits = true;
        return;
    }
    MeRipLog->setPlainText(chunk);
    m_logTimer->start();
}

void TFrmFileOrDevice_f::showLog(const QString &text)
{
    m_logTimer->stop();
    m_chunkWaits = false;
    MeRipLog->setPlainText(text);
}

QCoro::Task<ProcessOutcome> TFrmFileOrDevice_f::RunRipTool(QString program, QStringList args)
{
    QPointer<TFrmFileOrDevice_f> self(this);
    QPointer<ProcessJob> job = jobFactory ? jobFactory(this) : new ProcessJob(999, this);
    m_job = job;
    // Chunks wait here while a pause runs; the child goes on meanwhile.
    struct Waiting
    {
        QStringList chunks;
        bool over = false;
        bool asleep = false;  // the loop below awaits a poke
        bool pausing = false; // the loop below pauses for a chunk
    };
    auto state = std::make_shared<Waiting>();
    auto wake = std::make_shared<RipWake>();
    // One poke per wait: a signal awaiter resumes through a queued call, and
    // a second call queued for the same awaiter would find it gone.
    auto wakeUp = [state, wake] {
        if (state->asleep) {
            state->asleep = false;
            emit wake->poke();
        }
    };
    // A chunk is shown at once unless it must wait: behind a pause, behind
    // chunks that wait, or for its own pause.
    job->setChunkHandler([this, state, wakeUp](const QString &chunk) {
        if (state->chunks.isEmpty() && !state->pausing && !chunk.contains(kOpenFailure)) {
            showChunk(chunk);
            return;
        }
        state->chunks.append(chunk);
        wakeUp();
    });
    auto finish = [state, wakeUp] {
        state->over = true;
        wakeUp();
    };
    connect(job, &QObject::destroyed, wake.get(), finish);

    // The run is over when its task is, whether or not the child started.
    QCoro::Task<ProcessOutcome> running = thenCall(job->run(program, args), finish);
    for (;;) {
        if (!state->chunks.isEmpty()) {
            const QString chunk = state->chunks.takeFirst();
            // A chunk counts once, however often it holds the text.
            if (chunk.contains(kOpenFailure)) {
                ++RipOpenFailCount;
                state->pausing = true;
                co_await QCoro::sleepFor(openFailPause);
                if (!self)
                    co_return ProcessOutcome{};
                state->pausing = false;
            }
            showChunk(chunk);
            continue;
        }
        if (state->over)
            break;
        state->asleep = true;
        co_await qCoro(wake.get(), &RipWake::poke);
        if (!self)
            co_return ProcessOutcome{};
    }
    const ProcessOutcome outcome = co_await running;
    if (job) {
        job->setChunkHandler({});
        job->disconnect(wake.get());
        job->deleteLater();
    }
    co_return outcome;
}

#include "TFrmFileOrDevice_f.moc"
