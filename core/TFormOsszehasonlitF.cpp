/*
 * A modal dialog that plays a source file and its converted result side by side through
 * ComparePlayers, which is given both paths and both panels. Showing the window (but not a
 * task-bar restore) and closing it rebuild the players stopped; play rebuilds them playing and,
 * after a short wait, applies the mute choice and volume together. A 200 ms timer mirrors the
 * original player's length and position into the seek bar and the progress bar without seeking,
 * while the user moving the seek bar passes the new position to ComparePlayers::seek.
 */
#include "core/TFormOsszehasonlitF.h"

#include "common/HandlerTask.h"
#include "common/JobRegistry.h"
#include "common/PlayerPanel.h"
#include "common/RadioGroup.h"

#include <chrono>
#include <qcoro/qcorotimer.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// How long play keeps its button off before the mute choice applies.
constexpr int kPlayStartWaitMs = 500;
}

namespace {
PlayerPanel *makeVideoPanel(const QString &name, QWidget *parent)
{
    auto *panel = new PlayerPanel(parent);
    panel->setObjectName(name);
    panel->setMinimumSize(40, 30);
    return panel;
}
} // namespace

TFormOsszehasonlitF::TFormOsszehasonlitF(QWidget *parent) : QDialog(parent)
{
    buildWindow();
    // finished is emitted whichever way the dialog ends (accept, reject, Escape, the close box),
    // so FormClose resets the players on each of them.
    connect(this, &QDialog::finished, this, &TFormOsszehasonlitF::FormClose);
    // The timer runs for the window's whole life, shown or hidden; Timer1Timer returns at once
    // while there is no original player.
    Timer1->start();
}

void TFormOsszehasonlitF::openFor(const QString &orig, const QString &converted)
{
    OrigVideoPath = orig;
    ConvertedVideoPath = converted;
    // exec() runs its own event loop until the dialog closes; the show it causes is not
    // spontaneous, so FormShow starts the players stopped.
    exec();
}

TFormOsszehasonlitF::~TFormOsszehasonlitF()
{
    Timer1->stop();
    m_players.release(); // before the panels go
}

void TFormOsszehasonlitF::buildWindow()
{
    setObjectName(QStringLiteral("FormOsszehasonlitF"));
    setWindowTitle(QStringLiteral("Video - compare"));
    resize(800, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    Label1 = new QLabel(
        QStringLiteral("         original video <<                        >> converted video"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    column->addWidget(Label1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Together with the panels' minimum size, this stops either video area from being dragged down
    // to nothing.
    Splitter1->setChildrenCollapsible(false);
    PanelOrig = makeVideoPanel(QStringLiteral("PanelOrig"), Splitter1);
    PanelConverted = makeVideoPanel(QStringLiteral("PanelConverted"), Splitter1);
    Splitter1->addWidget(PanelOrig);
    Splitter1->addWidget(PanelConverted);
    // Only the right panel takes extra width on its own; FormResize then resets both halves on
    // each resize.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    column->addWidget(Splitter1, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // This range holds only until the first timer tick with an original player sets the maximum to
    // the length in seconds.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
    column->addWidget(ProgressBar1);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // 1000 holds until TrackBar1Change or the timer replaces the maximum with the video length in
    // seconds.
    TrackBar1->setRange(0, 1000);
    TrackBar1->setToolTip(QStringLiteral("time shift"));
    column->addWidget(TrackBar1);

    auto *controls = new QHBoxLayout;
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto makeButton = [&](QToolButton *&b, const char *name, const QString &caption) {
        b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        bar->addWidget(b);
    };
    makeButton(ToolButton1, "ToolButton1", QStringLiteral("play"));
    makeButton(ToolButton2, "ToolButton2", QStringLiteral("stop"));
    makeButton(ToolButton4, "ToolButton4", QStringLiteral("pause"));
    makeButton(ToolButton3, "ToolButton3", QStringLiteral("resume"));
    controls->addWidget(bar);

    RadioGroup1 = new RadioGroup(QStringLiteral("RadioGroup1"), 3, this);
    RadioGroup1->setItems({QStringLiteral("mute left"), QStringLiteral("mute right"),
                           QStringLiteral("mute all")});
    // The players start silent: the third choice, mute all, is selected.
    RadioGroup1->setItemIndex(ComparePlayers::MuteAll);
    controls->addWidget(RadioGroup1, 1);

    TrackBar2 = new QSlider(Qt::Horizontal, this);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setRange(0, 100);
    TrackBar2->setValue(0);
    TrackBar2->setToolTip(QStringLiteral("volume"));
    TrackBar2->setMinimumWidth(120);
    controls->addWidget(TrackBar2);
    column->addLayout(controls);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { startHandler(this, ToolButton1Click()); });
    connect(ToolButton2, &QToolButton::clicked, this, &TFormOsszehasonlitF::ToolButton2Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TFormOsszehasonlitF::ToolButton4Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TFormOsszehasonlitF::ToolButton3Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TFormOsszehasonlitF::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TFormOsszehasonlitF::TrackBar2Change);
    connect(RadioGroup1, &RadioGroup::clicked, this, &TFormOsszehasonlitF::RadioGroup1Click);
    connect(Timer1, &QTimer::timeout, this, &TFormOsszehasonlitF::Timer1Timer);
}

void TFormOsszehasonlitF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) // not a restore from the task bar
        FormShow();
}

void TFormOsszehasonlitF::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormOsszehasonlitF::StartComparePlayers(bool play)
{
    m_players.restart(OrigVideoPath, PanelOrig, ConvertedVideoPath, PanelConverted, play);
}

void TFormOsszehasonlitF::FormShow() { StartComparePlayers(false); }

void TFormOsszehasonlitF::FormClose()
{
    // rebuilt, stopped and silent while the window is hidden
    StartComparePlayers(false);
}

void TFormOsszehasonlitF::FormResize()
{
    // For an 800 px window: left = 800/2 - 3 = 397; with a 796 px splitter and a 5 px handle, rest
    // = 796 - 5 - 397 = 394. qMax keeps both at 0 or more while the window is still tiny.
    const int left = qMax(0, width() / 2 - 3);
    const int rest = qMax(0, Splitter1->width() - Splitter1->handleWidth() - left);
    Splitter1->setSizes({left, rest});
}

QCoro::Task<> TFormOsszehasonlitF::ToolButton1Click()
{
    StartComparePlayers(true);
    // Give the players half a second to start. The window paints and its
    // timer runs meanwhile; play is not pressed again during the wait.
    QPointer<TFormOsszehasonlitF> self(this);
    // Off before the wait, so a second click cannot start an overlapping restart.
    ToolButton1->setEnabled(false);
    {
        JobRegistration registration(this, nullptr); // a short wait: the close path lets it end
        co_await QCoro::sleepFor(std::chrono::milliseconds(kPlayStartWaitMs));
    }
    // The dialog may be deleted during the wait; the QPointer is then null and no member is
    // touched.
    if (!self)
        co_return;
    ToolButton1->setEnabled(true);
    applyMuteChoice();
}

void TFormOsszehasonlitF::ToolButton2Click()
{
    const QString caption = ToolButton2->text();
    // repaint() draws the new caption at once, because StartComparePlayers runs without returning
    // to the event loop, where a queued update would wait.
    ToolButton2->setText(QStringLiteral("wait....."));
    ToolButton2->repaint();
    StartComparePlayers(false);
    ToolButton2->setText(caption);
}

void TFormOsszehasonlitF::ToolButton4Click() { m_players.pause(); }

void TFormOsszehasonlitF::ToolButton3Click() { m_players.resume(); }

void TFormOsszehasonlitF::TrackBar1Change()
{
    // Without an original player there is no length to bound the bar by.
    if (!m_players.orig() || m_seeking)
        return;
    // A new maximum may pull the position down and report a change again;
    // that nested report must not seek a second time.
    m_seeking = true;
    // Example: at value 300 with a 120-second video, setMaximum(120) clamps the value to 120 and
    // re-enters this slot, which returns at once; the seek below then goes to 120.
    TrackBar1->setMaximum(m_players.lengthSeconds());
    m_seeking = false;
    m_players.seek(TrackBar1->value());
}

void TFormOsszehasonlitF::Timer1Timer()
{
    if (!m_players.orig())
        return;
    const int length = m_players.lengthSeconds();
    {
        // the timer follows the video; it never moves the videos
        const QSignalBlocker quiet(TrackBar1);
        TrackBar1->setMaximum(length);
    }
    ProgressBar1->setMaximum(length);
    // qMin keeps the bar within its range when the reported time passes the length; time 61 with
    // length 60 shows 60.
    ProgressBar1->setValue(qMin(m_players.timeSeconds(), length));
}

void TFormOsszehasonlitF::RadioGroup1Click() { applyMuteChoice(); }

void TFormOsszehasonlitF::TrackBar2Change() { applyMuteChoice(); }

void TFormOsszehasonlitF::applyMuteChoice()
{
    // The radio choice and the volume are sent together, so a change to either one applies the
    // whole mute state again.
    m_players.applyMute(RadioGroup1->itemIndex(), TrackBar2->value());
}
