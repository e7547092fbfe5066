#include "core/TFrKezelorekordF.h"

#include "common/HandlerTask.h"
#include "common/JobRegistry.h"
#include "common/MediaPlayer.h"
#include "common/PlayerPanel.h"
#include "core/SettingsStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {
int g_busyStep = 0; // one busy-indicator step shared by every frame
const QString kVolumeKey = QStringLiteral("TrackBar1->Position"); // shared by all frames
constexpr qint64 kSkipMs = 10000;
constexpr int kPlayStartWaitMs = 500;
} // namespace


TFrKezelorekordF::TFrKezelorekordF(QWidget *parent) : QFrame(parent)
{
    buildFrame();
}

TFrKezelorekordF::~TFrKezelorekordF()
{
    // The player draws into PanelVideoDisplay: stop and release it before
    // the panel goes with the rest of the children.
    releasePreview();
}

void TFrKezelorekordF::buildFrame()
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(108);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);

    auto *details = new QWidget(this);
    details->setObjectName(QStringLiteral("PanelDetails"));
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QTreeWidget(details);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(4);
    ListView1->setRootIsDecorated(false);
    ListView1->setMaximumHeight(48);
    // Columns are fitted once their texts are set (fitColumns); fitting on
    // every layout pass costs a text measurement each time.
    ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    ListView1->setColumnHidden(0, true);
    log = new QPlainTextEdit(details);
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setMaximumHeight(52);
    // Files dropped on the memo go on to the list area, which takes them.
    log->setAcceptDrops(false);
    log->viewport()->setAcceptDrops(false);
    detailsLayout->addWidget(ListView1);
    detailsLayout->addWidget(log);
    row->addWidget(details, 1);

    auto *buttons = new QVBoxLayout;
    BtDelRecord = new QPushButton(this);
    BtDelRecord->setObjectName(QStringLiteral("BtDelRecord"));
    BtKonvertal = new QPushButton(this);
    BtKonvertal->setObjectName(QStringLiteral("BtKonvertal"));
    BtOsszehasonlit = new QPushButton(this);
    BtOsszehasonlit->setObjectName(QStringLiteral("BtOsszehasonlit"));
    BtOsszehasonlit->setEnabled(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 50);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(8);
    // Colours by palette: a style sheet per frame makes every frame polish
    // through its own style object.
    QPalette red = ProgressBar1->palette();
    red.setColor(QPalette::Highlight, QColor(0xc0, 0x10, 0x2a));
    ProgressBar1->setPalette(red);
    buttons->addWidget(BtDelRecord);
    buttons->addWidget(BtKonvertal);
    buttons->addWidget(BtOsszehasonlit);
    buttons->addWidget(ProgressBar1);
    row->addLayout(buttons);

    auto *video = new QVBoxLayout;
    PanelVideoDisplay = new PlayerPanel(this);
    PanelVideoDisplay->setObjectName(QStringLiteral("PanelVideoDisplay"));
    PanelVideoDisplay->setMinimumSize(120, 68);
    auto *panelLayout = new QVBoxLayout(PanelVideoDisplay);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(PanelVideoDisplay);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/done.png")));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->hide();
    panelLayout->addWidget(Image1);
    video->addWidget(PanelVideoDisplay, 1);

    // The preview's tool bar: a plain strip of tool buttons. (A QToolBar
    // reparents each widget it takes, which walks the focus chain of the
    // whole window and makes long lists slow to build and to clear.)
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBarPreview"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(1);
    auto makeButton = [&](QToolButton *&b, const char *name, const QString &caption) {
        b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        barLayout->addWidget(b);
    };
    makeButton(ToolButton1, "ToolButton1", QStringLiteral("play"));
    makeButton(ToolButton2, "ToolButton2", QStringLiteral("stop"));
    makeButton(ToolButton4, "ToolButton4", QStringLiteral("< 10 sec"));
    makeButton(ToolButton3, "ToolButton3", QStringLiteral("10 sec >"));
    TrackBar1 = new QSlider(Qt::Horizontal, bar);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    TrackBar1->setToolTip(QStringLiteral("volume"));
    TrackBar1->setMaximumWidth(80);
    barLayout->addWidget(TrackBar1);
    video->addWidget(bar);
    row->addLayout(video);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFrKezelorekordF::Timer1Timer);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { startHandler(this, ToolButton1Click()); });
    connect(ToolButton2, &QToolButton::clicked, this, &TFrKezelorekordF::ToolButton2Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TFrKezelorekordF::ToolButton4Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TFrKezelorekordF::ToolButton3Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TFrKezelorekordF::TrackBar1Change);
    // The position shows in a tool tip above the track bar while it is dragged.
    connect(TrackBar1, &QSlider::sliderMoved, this, [this](int position) {
        QToolTip::showText(TrackBar1->mapToGlobal(QPoint(TrackBar1->width() / 2, -24)),
                           QString::number(position), TrackBar1);
    });
    connect(BtOsszehasonlit, &QPushButton::clicked, this, &TFrKezelorekordF::BtOsszehasonlitClick);
    connect(BtKonvertal, &QPushButton::clicked, this, &TFrKezelorekordF::convertRequested);
    connect(BtDelRecord, &QPushButton::clicked, this, &TFrKezelorekordF::removeRequested);
}

void TFrKezelorekordF::showItem(const ConversionItem &item)
{
    const ConversionItem::State stateShown = m_item.state;
    const int logShown = m_item.logRevision;
    m_item = item;
    if (item.state != stateShown) {
        if (item.state == ConversionItem::State::Running) {
            StartProgress();
        } else {
            KeszProgress();
            Image1->setVisible(item.state == ConversionItem::State::Done);
        }
    }
    if (item.logRevision != logShown) {
        if (item.failureLine.isEmpty()) {
            log->setToolTip(item.logHint);
            log->setPlainText(item.logText);
        } else {
            // the run's last lines (where the encoder says why), then the failure
            log->setPlainText(item.logText);
            log->appendPlainText(item.failureLine);
        }
        log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum()); // newest in view
    }
}

void TFrKezelorekordF::setButtonsLocked(bool locked)
{
    BtKonvertal->setEnabled(!locked);
    BtDelRecord->setEnabled(!locked);
    BtOsszehasonlit->setEnabled(!locked);
}

void TFrKezelorekordF::fitColumns()
{
    for (int c = 1; c < ListView1->columnCount(); ++c)
        ListView1->resizeColumnToContents(c);
}

void TFrKezelorekordF::StartProgress()
{
    ProgressBar1->setValue(0);
    Timer1->start();
}

void TFrKezelorekordF::KeszProgress()
{
    ProgressBar1->setValue(0);
    Timer1->stop();
}

void TFrKezelorekordF::Timer1Timer()
{
    ProgressBar1->setValue(g_busyStep);
    if (g_busyStep == 50)
        g_busyStep = 0;
    ++g_busyStep;
}

// ---- preview player ----

void TFrKezelorekordF::releasePreview()
{
    if (!m_player)
        return;
    m_player->stop(); // nothing may draw into the panel once the player goes
    m_player.reset();
    // The last picture goes; a converted item shows its done marker again.
    PanelVideoDisplay->clear();
    Image1->setVisible(m_item.ItemFinished() && !m_discarded);
}

int TFrKezelorekordF::storedVolume(const SettingsStore &settings)
{
    bool ok = false;
    const int volume = settings.ReadSetting(kVolumeKey).trimmed().toInt(&ok);
    return ok ? qBound(0, volume, 100) : 0;
}

bool TFrKezelorekordF::previewPlaying() const { return m_player && m_player->isPlaying() == 1; }

QCoro::Task<> TFrKezelorekordF::ToolButton1Click()
{
    BusyHold hold(this); // clearing the list during the wait below must not free us
    QPointer<TFrKezelorekordF> self(this);
    releasePreview();
    m_player = mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(m_item.SourcePath));
    if (m_player) {
        Image1->hide(); // the video takes the panel
        PanelVideoDisplay->bind(*m_player);
        m_player->play();
    }
    TrackBar1->setValue(Settings ? storedVolume(*Settings) : 0);
    if (m_player)
        m_player->setVolume(TrackBar1->value());
    // Give the player a moment to start; the window stays responsive.
    ToolButton1->setEnabled(false);
    {
        JobRegistration registration(this, nullptr); // short: the close path lets it end
        co_await QCoro::sleepFor(std::chrono::milliseconds(kPlayStartWaitMs));
    }
    if (self)
        ToolButton1->setEnabled(true);
}

void TFrKezelorekordF::ToolButton2Click() { releasePreview(); }

void TFrKezelorekordF::ToolButton3Click()
{
    if (!previewPlaying())
        return;
    const qint64 target = m_player->time() + kSkipMs;
    m_player->seek(target);
    if (target > m_player->length())
        releasePreview(); // skipped past the end
}

void TFrKezelorekordF::ToolButton4Click()
{
    if (!previewPlaying())
        return;
    m_player->seek(qMax<qint64>(0, m_player->time() - kSkipMs));
}

void TFrKezelorekordF::TrackBar1Change(int position)
{
    if (Settings)
        Settings->WriteSetting(kVolumeKey, QString::number(position));
    if (previewPlaying())
        m_player->setVolume(position);
}

void TFrKezelorekordF::BtOsszehasonlitClick()
{
    BusyHold hold(this); // the compare player is modal and pumps events
    emit compareRequested(m_item.SourcePath, m_item.ConvertedPath);
}

// ---- lifetime while jobs run ----

TFrKezelorekordF::BusyHold::BusyHold(TFrKezelorekordF *frame) : m_frame(frame)
{
    if (m_frame)
        ++m_frame->m_busy;
}

TFrKezelorekordF::BusyHold::~BusyHold()
{
    if (!m_frame)
        return;
    if (--m_frame->m_busy == 0 && m_frame->m_discarded)
        m_frame->deleteLater();
}

void TFrKezelorekordF::discard()
{
    releasePreview();
    hide();
    m_discarded = true;
    if (!isBusy())
        delete this;
}
