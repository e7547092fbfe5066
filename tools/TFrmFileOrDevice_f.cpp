#include "tools/TFrmFileOrDevice_f.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/HandlerTask.h"
#include "common/JobRegistry.h"
#include "common/Named.h"
#include "common/OutputFiles.h"
#include "core/MainHost.h"
#include "platform/OpticalDrives.h"
#include "platform/ToolLookup.h"
#include "tools/RipCommand.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <qcoro/qcorotimer.h>

namespace {

const QString kDvdPathKey = QStringLiteral("lbDvdpath->Caption");
// The log shows the latest chunk at most this often: mencoder prints a
// progress line per frame, faster than anyone can read.
constexpr int kLogIntervalMs = 100;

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

} // namespace

TFrmFileOrDevice_f::TFrmFileOrDevice_f(MainHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("FrmFileOrDevice_f"));
    buildFrame();
    connect(BtDevice, &QPushButton::clicked, this, [this] { guarded("BtDeviceClick", [this] { BtDeviceClick(); }); });
    connect(BtIso, &QPushButton::clicked, this, [this] { guarded("BtIsoClick", [this] { BtIsoClick(); }); });
    connect(BtRibbedDirValaszt, &QPushButton::clicked, this,
            [this] { guarded("BtRibbedDirValasztClick", [this] { BtRibbedDirValasztClick(); }); });
    // The run goes on by itself; startHandler holds its task to the end.
    connect(BtRippeles, &QPushButton::clicked, this, [this] { startHandler(this, BtRippelesClick()); });
    connect(BtMegszakit, &QPushButton::clicked, this,
            [this] { guarded("BtMegszakitClick", [this] { BtMegszakitClick(); }); });
    FormCreate();
}

TFrmFileOrDevice_f::~TFrmFileOrDevice_f() = default;

void TFrmFileOrDevice_f::buildFrame()
{
    setWindowTitle(QStringLiteral("ZuvoVideoConverter - könnyű rippelés"));
    resize(624, 351);

    Grdvdeszk = named<QGroupBox>("Grdvdeszk", QStringLiteral("DVD eszköz"), this);
    BtDevice = named<QPushButton>("BtDevice", QStringLiteral("dvd eszköz vagy VIDEO_TS könyvtár"), Grdvdeszk);
    lbDvdpath = named<QLabel>("lbDvdpath", QStringLiteral("lbDvdpath"), Grdvdeszk);
    auto *deviceRow = new QHBoxLayout(Grdvdeszk);
    deviceRow->addWidget(BtDevice);
    deviceRow->addWidget(lbDvdpath, 1);
    DeviceMenu = named<QMenu>("DeviceMenu", this);

    GrdvdFile = named<QGroupBox>("GrdvdFile", QStringLiteral("DVD ISO"), this);
    BtIso = named<QPushButton>("BtIso", QStringLiteral("DVD ISO file"), GrdvdFile);
    LbIsoPath = named<QLabel>("LbIsoPath", QStringLiteral("LbIsoPath"), GrdvdFile);
    auto *isoRow = new QHBoxLayout(GrdvdFile);
    isoRow->addWidget(BtIso);
    isoRow->addWidget(LbIsoPath, 1);

    GrBeallitas = named<QGroupBox>("GrBeallitas", QStringLiteral("GrBeallitas"), this);
    LbRipNyelvValasztas = named<QLabel>(
        "LbRipNyelvValasztas",
        QStringLiteral("válaszd ki a nyelvi kódot. Ezzel a hang szinkronnal kerül rippelésre a dvd."), GrBeallitas);
    CbAlang = named<QComboBox>("CbAlang", GrBeallitas);
    CbAlang->addItems(ripLanguageCodes());
    LbNyelSzoveg = named<QLabel>(
        "LbNyelSzoveg",
        QStringLiteral("válaszd ki a nyelvi kódot. Ezzel a felirattal kerül rippelésre a dvd."), GrBeallitas);
    CmSlang = named<QComboBox>("CmSlang", GrBeallitas);
    CmSlang->addItem(ripNoSubtitle());
    CmSlang->addItems(ripLanguageCodes());
    LbRippedFiles = named<QLabel>("LbRippedFiles", QStringLiteral("Rippelt file-ok tároló pammája"), GrBeallitas);
    EdRippedRir = named<QLineEdit>("EdRippedRir", QStringLiteral("EdRippedRir"), GrBeallitas);
    BtRibbedDirValaszt = named<QPushButton>("BtRibbedDirValaszt", QStringLiteral("kiválaszt"), GrBeallitas);
    ChKesobbListahozAd =
        named<QCheckBox>("ChKesobbListahozAd", QStringLiteral("később velantrix listához adja"), GrBeallitas);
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

    BtRippeles = named<QPushButton>("BtRippeles", QStringLiteral("GO RIP"), this);
    BtMegszakit = named<QPushButton>("BtMegszakit", QStringLiteral("Megszakít"), this);
    Image1 = named<QLabel>("Image1", this);
    Image1->setPixmap(successPicture());
    Image1->setFixedSize(105, 105);
    Image1->hide();
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtRippeles);
    buttons->addWidget(BtMegszakit);
    buttons->addWidget(Image1, 0, Qt::AlignHCenter);
    buttons->addStretch(1);

    Edit1 = named<QLineEdit>("Edit1", this);
    Edit1->setReadOnly(true);
    MeRipLog = named<QPlainTextEdit>("MeRipLog", this);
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
    connect(DeviceMenu->addAction(m_host.LangText(QStringLiteral("RipChooseDiscFolder"))), &QAction::triggered, this,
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
    if (m_encoder)
        m_encoder->stop();
    if (m_pause && m_stopRequested)
        m_pause->start(0); // the pause ends now
}

QCoro::Task<> TFrmFileOrDevice_f::BtRippelesClick()
{
    if (m_running)
        co_return;
    QPointer<TFrmFileOrDevice_f> self(this);
    try {
        const LangLookup text = [this](const QString &key) { return m_host.LangText(key); };
        // The source: an ISO image, or a drive or disc folder, which wins.
        QString source;
        if (!LbIsoPath->text().trimmed().isEmpty())
            source = LbIsoPath->text();
        if (!lbDvdpath->text().trimmed().isEmpty())
            source = lbDvdpath->text();
        if (source.isEmpty()) {
            dialogs().message(this, text(QStringLiteral("RipNoSource")));
            co_return;
        }
        const QString mencoder = findTool(QStringLiteral("mencoder"));
        if (mencoder.isEmpty()) {
            dialogs().message(this, text(QStringLiteral("RipNoMencoder")));
            co_return;
        }
        const QString folderProblem = ripFolderProblem(EdRippedRir->text(), text);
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
        if (!dialogs().inputBox(this, text(QStringLiteral("RipPrefixCaption")), RipPrefixPrompt, prefix))
            prefix = QStringLiteral("tmp");
        if (!self)
            co_return;
        if (!outputPrefixAllowed(prefix)) {
            dialogs().message(this, text(QStringLiteral("RipPrefixSlash")));
            co_return;
        }

        RipChunkCount = 0;
        const QString audio = ripLanguageArgument(CbAlang->currentText());
        const QString subtitle = ripLanguageArgument(CmSlang->currentText());

        using End = RipRunReport::End;
        RipRunReport report;
        {
            // The run, pauses included, is a job the close path knows.
            JobRegistration registration(this, [this] { RipStop(); });
            for (int title = 1; title <= 100; ++title) {
                // The folder and the add-to-list box count from the next title on.
                const QString folder = EdRippedRir->text();
                report.reason = ripFolderProblem(folder, text);
                if (!report.reason.isEmpty()) {
                    report.end = End::FolderGone;
                    break;
                }
                // A name the run makes up never replaces an earlier file.
                const QString planned = ripOutputPath(folder, prefix, title);
                const QString output = unusedFileName(planned);
                const QString temporary = temporaryOutputPath(output);
                const EncoderRun run = co_await RunRipTool(
                    mencoder, ripArguments(title, source, audio, subtitle, temporary), output, temporary);
                if (!self)
                    co_return;
                report.lastTitle = title;
                if (!run.started) { // mencoder went away during the run
                    report.reason = run.failure;
                    report.end = End::NotStarted;
                    break;
                }
                if (run.succeeded) {
                    report.ripped << title;
                    // The other name is told only once its file is there.
                    if (output != planned) {
                        const RipRunReport::Renamed renamed{title, QFileInfo(planned).fileName(),
                                                            QFileInfo(output).fileName()};
                        report.renamed << renamed;
                        showLog(ripRenamedLine(renamed, text));
                    }
                } else if (!run.stopped)
                    noteFailedTitle(report, title, run, output);

                // Each "Cannot open file" chunk of the title costs a pause,
                // then every title the "working" one; a stop cuts both short.
                co_await ripPause(openFailPause * m_titleFailPauses);
                if (!self)
                    co_return;
                showLog(text(QStringLiteral("RipWorking")));
                co_await ripPause(titlePause);
                if (!self)
                    co_return;
                showLog(QString());

                // A title that finished is handed over, also when the stop
                // came in the pause after it.
                if (run.succeeded && ChKesobbListahozAd->isChecked())
                    m_host.AddFileToList(output);
                if (RipStopFlag == 1) {
                    RipStopFlag = 0;
                    report.end = m_stopRequested ? End::Stopped : End::NoMoreTitles;
                    break;
                }
            }
        }
        m_stopRequested = false;

        showLog(ripSummary(report, text));
        Image1->setVisible(ripSucceeded(report));

        record.VCodec = QStringLiteral("RIP");
        record.endtime = usageTimeNow();
        record.StartCounter = QString::number(m_host.startCounter());
        m_host.appendUsage(record);
        setRunning(false);
        emit ripEnded();
        if (report.end == End::FolderGone)
            dialogs().message(this, report.reason);
    } catch (const std::exception &e) {
        Application::reportException(QStringLiteral("BtRippelesClick"), QString::fromUtf8(e.what()));
    } catch (...) {
        Application::reportException(QStringLiteral("BtRippelesClick"), QString());
    }
}

void TFrmFileOrDevice_f::noteFailedTitle(RipRunReport &report, int title, const EncoderRun &run,
                                         const QString &output)
{
    using Problem = RipRunReport::Problem;
    if (run.writeFailed)
        report.problems << Problem{Problem::CutShort, title, QString()}; // its file is gone: no name
    else if (m_titleOpenFailures > 0)
        report.missing << title; // the disc has no such title, or it cannot be read
    else if (run.tail.contains(ripOutputFailureText()))
        report.problems << Problem{Problem::NotWritable, title, output};
    else // the summary replaces mencoder's output: it keeps the reason
        report.problems << Problem{Problem::Failed, title, run.failureWithReason()};
}

QCoro::Task<> TFrmFileOrDevice_f::ripPause(std::chrono::milliseconds length)
{
    if (length <= std::chrono::milliseconds(0) || m_stopRequested)
        co_return;
    // The timer is the pause's own, so it ends also when the window goes;
    // a stop fires it at once.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(length);
    m_pause = &timer;
    co_await timer;
}

void TFrmFileOrDevice_f::showChunk(const QString &chunk)
{
    // A chunk counts once, however often it holds the text.
    if (chunk.contains(ripOpenFailureText())) {
        ++RipOpenFailCount;
        ++m_titleOpenFailures;
        // A run that is ending pauses no more: the user's stop, or the
        // failure limit (from the seventh failure on).
        if (RipStopFlag != 1)
            ++m_titleFailPauses;
        if (RipOpenFailCount > 5)
            RipStopFlag = 1;
    }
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

QCoro::Task<EncoderRun> TFrmFileOrDevice_f::RunRipTool(QString program, QStringList args, QString output,
                                                       QString temporary)
{
    // The one staged output run: mencoder writes the hidden temporary file,
    // which becomes `output` only when the title is whole.
    QPointer<EncoderJob> encoder = new EncoderJob(jobFactory, this);
    encoder->setToolName(QStringLiteral("mencoder"));
    encoder->setReadSize(999);
    encoder->setWholeFileCheck(&ripFileWhole);
    encoder->setChunkHandler([this](const QString &chunk) { showChunk(chunk); });
    m_encoder = encoder;
    m_titleOpenFailures = 0;
    m_titleFailPauses = 0;
    const EncoderRun run = co_await encoder->run(program, args, output, temporary);
    if (encoder) // else it went with the window
        encoder->deleteLater();
    co_return run;
}

