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
    setFrameShape(QFrame::StyledPanel);
    // An opaque frame is one rectangle to the list that holds it: Qt then
    // works out what covers what in the list without going into every
    // frame's own children.
    setAutoFillBackground(true);
    // The design height, the same before and after the controls are made,
    // so nothing in the list moves when a frame comes into view.
    setFixedHeight(108);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFrKezelorekordF::Timer1Timer);
}

TFrKezelorekordF::~TFrKezelorekordF()
{
    // The player draws into PanelVideoDisplay: stop and release it before
    // the panel goes with the rest of the children.
    releasePreview();
}

void TFrKezelorekordF::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // In view for the first time: the controls are made right after this
    // paint, and show in the next one.
    if (!m_controls && !m_controlsQueued) {
        m_controlsQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_controlsQueued = false;
            // Still in view once the list has been laid out.
            if (!visibleRegion().isEmpty())
                controls();
        });
    }
}

TFrKezelorekordF::Controls &TFrKezelorekordF::controls()
{
    if (!m_controls)
        makeControls();
    return *m_controls;
}

void TFrKezelorekordF::makeControls()
{
    m_controls = std::make_unique<Controls>();
    Controls &c = *m_controls;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);

    auto *details = new QWidget(this);
    details->setObjectName(QStringLiteral("PanelDetails"));
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    c.ListView1 = new QTreeWidget(details);
    c.ListView1->setObjectName(QStringLiteral("ListView1"));
    c.ListView1->setColumnCount(4);
    c.ListView1->setRootIsDecorated(false);
    c.ListView1->setMaximumHeight(48);
    // Columns are fitted once their texts are set (showDetails); fitting on
    // every layout pass costs a text measurement each time.
    c.ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    c.ListView1->setColumnHidden(0, true);
    c.log = new QPlainTextEdit(details);
    c.log->setObjectName(QStringLiteral("log"));
    c.log->setReadOnly(true);
    c.log->setLineWrapMode(QPlainTextEdit::NoWrap);
    c.log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.log->setMaximumHeight(52);
    // The newest lines stay in view as the box gets its size: controls made
    // after the item failed are laid out only after the log was shown.
    connect(c.log->verticalScrollBar(), &QScrollBar::rangeChanged, c.log,
            [bar = c.log->verticalScrollBar()](int, int maximum) { bar->setValue(maximum); });
    // Files dropped on the memo go on to the list area, which takes them.
    c.log->setAcceptDrops(false);
    c.log->viewport()->setAcceptDrops(false);
    detailsLayout->addWidget(c.ListView1);
    detailsLayout->addWidget(c.log);
    row->addWidget(details, 1);

    auto *buttons = new QVBoxLayout;
    c.BtDelRecord = new QPushButton(this);
    c.BtDelRecord->setObjectName(QStringLiteral("BtDelRecord"));
    c.BtKonvertal = new QPushButton(this);
    c.BtKonvertal->setObjectName(QStringLiteral("BtKonvertal"));
    c.BtOsszehasonlit = new QPushButton(this);
    c.BtOsszehasonlit->setObjectName(QStringLiteral("BtOsszehasonlit"));
    c.BtOsszehasonlit->setEnabled(false);
    c.ProgressBar1 = new QProgressBar(this);
    c.ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    c.ProgressBar1->setRange(0, 50);
    c.ProgressBar1->setValue(0);
    c.ProgressBar1->setTextVisible(false);
    c.ProgressBar1->setMaximumHeight(8);
    // Colours by palette: a style sheet per frame makes every frame polish
    // through its own style object.
    QPalette red = c.ProgressBar1->palette();
    red.setColor(QPalette::Highlight, QColor(0xc0, 0x10, 0x2a));
    c.ProgressBar1->setPalette(red);
    buttons->addWidget(c.BtDelRecord);
    buttons->addWidget(c.BtKonvertal);
    buttons->addWidget(c.BtOsszehasonlit);
    buttons->addWidget(c.ProgressBar1);
    row->addLayout(buttons);

    auto *video = new QVBoxLayout;
    c.PanelVideoDisplay = new PlayerPanel(this);
    c.PanelVideoDisplay->setObjectName(QStringLiteral("PanelVideoDisplay"));
    c.PanelVideoDisplay->setMinimumSize(120, 68);
    auto *panelLayout = new QVBoxLayout(c.PanelVideoDisplay);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    c.Image1 = new QLabel(c.PanelVideoDisplay);
    c.Image1->setObjectName(QStringLiteral("Image1"));
    c.Image1->setScaledContents(true);
    c.Image1->setPixmap(QPixmap(QStringLiteral(":/icons/done.png")));
    c.Image1->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(c.Image1);
    video->addWidget(c.PanelVideoDisplay, 1);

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
    makeButton(c.ToolButton1, "ToolButton1", QStringLiteral("play"));
    makeButton(c.ToolButton2, "ToolButton2", QStringLiteral("stop"));
    makeButton(c.ToolButton4, "ToolButton4", QStringLiteral("< 10 sec"));
    makeButton(c.ToolButton3, "ToolButton3", QStringLiteral("10 sec >"));
    c.TrackBar1 = new QSlider(Qt::Horizontal, bar);
    c.TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    c.TrackBar1->setRange(0, 100);
    c.TrackBar1->setToolTip(QStringLiteral("volume"));
    c.TrackBar1->setMaximumWidth(80);
    barLayout->addWidget(c.TrackBar1);
    video->addWidget(bar);
    row->addLayout(video);

    // What the frame was told before its controls existed.
    showDetails();
    showLog();
    c.Image1->setVisible(m_doneMarkerShown);
    if (m_buttonsLocked)
        setButtonsLocked(*m_buttonsLocked);
    c.TrackBar1->setValue(m_volume); // before the bar's handler is bound: nothing is stored
    if (Timer1->isActive())
        c.ProgressBar1->setValue(g_busyStep); // where the shared step stands

    connect(c.ToolButton1, &QToolButton::clicked, this, [this] { startHandler(this, ToolButton1Click()); });
    connect(c.ToolButton2, &QToolButton::clicked, this, &TFrKezelorekordF::ToolButton2Click);
    connect(c.ToolButton4, &QToolButton::clicked, this, &TFrKezelorekordF::ToolButton4Click);
    connect(c.ToolButton3, &QToolButton::clicked, this, &TFrKezelorekordF::ToolButton3Click);
    connect(c.TrackBar1, &QSlider::valueChanged, this, &TFrKezelorekordF::TrackBar1Change);
    // The position shows in a tool tip above the track bar while it is dragged.
    connect(c.TrackBar1, &QSlider::sliderMoved, this, [this](int position) {
        QSlider *bar = m_controls->TrackBar1;
        QToolTip::showText(bar->mapToGlobal(QPoint(bar->width() / 2, -24)),
                           QString::number(position), bar);
    });
    connect(c.BtOsszehasonlit, &QPushButton::clicked, this, &TFrKezelorekordF::BtOsszehasonlitClick);
    connect(c.BtKonvertal, &QPushButton::clicked, this, &TFrKezelorekordF::convertRequested);
    connect(c.BtDelRecord, &QPushButton::clicked, this, &TFrKezelorekordF::removeRequested);

    // Children made after the frame was shown need showing themselves; the
    // hidden done marker stays hidden.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
}

void TFrKezelorekordF::setDetails(const QString &name, const QString &path, const QString &size)
{
    m_details = {name, path, size};
    if (m_controls)
        showDetails();
}

void TFrKezelorekordF::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    if (m_controls)
        showDetails();
}

void TFrKezelorekordF::showDetails()
{
    Controls &c = *m_controls;
    c.BtDelRecord->setText(m_captions.value(0));
    c.BtKonvertal->setText(m_captions.value(1));
    c.BtOsszehasonlit->setText(m_captions.value(2));
    for (int column = 1; column <= 3; ++column)
        c.ListView1->headerItem()->setText(column, m_captions.value(2 + column));
    if (!m_details.isEmpty()) {
        QTreeWidgetItem *row = c.ListView1->topLevelItem(0);
        if (!row)
            row = new QTreeWidgetItem(c.ListView1);
        for (int column = 1; column <= 3; ++column)
            row->setText(column, m_details.value(column - 1));
    }
    for (int column = 1; column < c.ListView1->columnCount(); ++column)
        c.ListView1->resizeColumnToContents(column);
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
            showDoneMarker(item.state == ConversionItem::State::Done);
        }
    }
    if (item.logRevision != logShown && m_controls)
        showLog();
}

void TFrKezelorekordF::showLog()
{
    QPlainTextEdit *log = m_controls->log;
    if (m_item.failureLine.isEmpty()) {
        log->setToolTip(m_item.logHint);
        log->setPlainText(m_item.logText);
    } else {
        // the run's last lines (where the encoder says why), then the failure
        log->setPlainText(m_item.logText);
        log->appendPlainText(m_item.failureLine);
    }
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum()); // newest in view
}

void TFrKezelorekordF::showDoneMarker(bool shown)
{
    m_doneMarkerShown = shown;
    if (m_controls)
        m_controls->Image1->setVisible(shown);
}

void TFrKezelorekordF::setButtonsLocked(bool locked)
{
    m_buttonsLocked = locked;
    if (!m_controls)
        return;
    m_controls->BtKonvertal->setEnabled(!locked);
    m_controls->BtDelRecord->setEnabled(!locked);
    m_controls->BtOsszehasonlit->setEnabled(!locked);
}

void TFrKezelorekordF::setVolume(int volume)
{
    m_volume = volume;
    if (m_controls)
        m_controls->TrackBar1->setValue(volume);
}

void TFrKezelorekordF::StartProgress()
{
    if (m_controls)
        m_controls->ProgressBar1->setValue(0);
    Timer1->start();
}

void TFrKezelorekordF::KeszProgress()
{
    if (m_controls)
        m_controls->ProgressBar1->setValue(0);
    Timer1->stop();
}

void TFrKezelorekordF::Timer1Timer()
{
    if (m_controls)
        m_controls->ProgressBar1->setValue(g_busyStep);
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
    m_controls->PanelVideoDisplay->clear();
    showDoneMarker(m_item.ItemFinished() && !m_discarded);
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
    Controls &c = controls();
    releasePreview();
    m_player = mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(m_item.SourcePath));
    if (m_player) {
        showDoneMarker(false); // the video takes the panel
        c.PanelVideoDisplay->bind(*m_player);
        m_player->play();
    }
    c.TrackBar1->setValue(Settings ? storedVolume(*Settings) : 0);
    if (m_player)
        m_player->setVolume(c.TrackBar1->value());
    // Give the player a moment to start; the window stays responsive.
    c.ToolButton1->setEnabled(false);
    {
        JobRegistration registration(this, nullptr); // short: the close path lets it end
        co_await QCoro::sleepFor(std::chrono::milliseconds(kPlayStartWaitMs));
    }
    if (self)
        m_controls->ToolButton1->setEnabled(true);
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
    m_volume = position;
    emit volumeChanged(position);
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
