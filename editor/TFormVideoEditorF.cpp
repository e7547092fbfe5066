// The editor window, its sources, the preview and the cut marks.
#include "editor/TFormVideoEditorF.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/Named.h"
#include "common/PlayerPanel.h"
#include "core/MainHost.h"
#include "editor/EditorJobs.h"
#include "editor/EditorRules.h"
#include "editor/SelectionTrackBar.h"
#include "editor/TFormEditorSetupF.h"
#include "editor/TimelineView.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

using EditorRules::msToTenths;
using EditorRules::tenthsToMs;

namespace {

// The look applied while the editor is on screen, switched in applyEditorLook.
const QString kWindowsLook = QStringLiteral("Windows");
// The look Timer2Timer puts back once the editor has closed.
const QString kRubyGraphite = QStringLiteral("Ruby Graphite");

// Column 1 ("video file name") carries the row's record.
constexpr int kPathRole = Qt::UserRole;
// Holds the record's Flag, written by AddSourceRow and read back by recordOf.
constexpr int kFlagRole = Qt::UserRole + 1;

// Adds a text-only tool button named `name` to `bar` and returns it for connecting.
QToolButton *toolButton(QToolBar *bar, const char *name, const QString &caption)
{
    auto *b = named<QToolButton>(name, bar);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

// Rebuilds a source record from a row that AddSourceRow filled. The name comes from column 1's
// text, the path and flag from column 1's roles, and the size from column 3. Column 2's path text
// is not read back.
TVideoReszletek recordOf(const QTreeWidgetItem *row)
{
    TVideoReszletek r;
    r.VideoName = row->text(1);
    r.VideoPath = row->data(1, kPathRole).toString();
    r.SizeText = row->text(3);
    r.Flag = row->data(1, kFlagRole).toBool();
    return r;
}

// Keeps a value within 0 to INT_MAX for int-based widgets: -5 gives 0, 3,000,000,000 gives
// 2147483647.
int clampToInt(qint64 v) { return int(qBound(qint64(0), v, qint64(std::numeric_limits<int>::max()))); }

} // namespace

TFormVideoEditorF::TFormVideoEditorF(MainHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window), m_host(host)
{
    // Controls first; connectHandlers and setupRender both use the pointers buildWindow fills.
    buildWindow();
    connectHandlers();
    setupRender();
    Timer1->start(); // the position display runs for the program's life
}

TFormVideoEditorF::~TFormVideoEditorF()
{
    // The timers stop first, so none of their handlers runs against a window being torn down.
    Timer1->stop();
    TimerSelectionPlayer->stop();
    Timer2->stop();
    PreviewPlayer.reset(); // stop and release before the panel goes
}

void TFormVideoEditorF::buildWindow()
{
    setObjectName(QStringLiteral("FormVideoEditorF"));
    setWindowTitle(QStringLiteral("Vured Video editor"));
    // The main window is hidden while the editor is on screen: closing the
    // editor must not count as closing the program's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(774, 519);

    // Tool bars along the top; sources (left) and preview (right) over the
    // timeline; the render's controls along the bottom (setupRender).
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    ToolRow = new QHBoxLayout;
    ToolRow->setSpacing(0);
    outer->addLayout(ToolRow);
    ToolBar1 = named<QToolBar>("ToolBar1", this);
    ToolButton1 = toolButton(ToolBar1, "ToolButton1", QStringLiteral("Add Video file"));
    ToolButton18 = toolButton(ToolBar1, "ToolButton18", QStringLiteral("Clear all"));
    ToolButton17 = toolButton(ToolBar1, "ToolButton17", QStringLiteral("Editor setup"));
    ToolRow->addWidget(ToolBar1);

    auto *halves = named<QSplitter>("Splitter1", Qt::Vertical, this);
    halves->setChildrenCollapsible(false);
    outer->addWidget(halves, 1);

    // ---- upper half: sources (left), preview (right) ----
    auto *upper = named<QWidget>("PanelUpper", halves);
    auto *upperRow = new QHBoxLayout(upper);
    upperRow->setContentsMargins(0, 0, 0, 0);

    ListView2 = named<QTreeWidget>("ListView2", upper);
    ListView2->setColumnCount(4);
    ListView2->setHeaderLabels(QStringList() << QString() << QStringLiteral("video file name")
                                             << QStringLiteral("path") << QStringLiteral("size"));
    ListView2->setRootIsDecorated(false);
    ListView2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setAllColumnsShowFocus(true);
    // Every column within the list's width: the path takes what is left.
    QHeaderView *header = ListView2->header();
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    // Column 0 is kept at zero width and fixed, so it never shows; the path column stretches into
    // what is left.
    ListView2->setColumnWidth(0, 0);
    ListView2->setColumnWidth(1, 120);
    ListView2->setColumnWidth(3, 60);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuPeaylist = new QMenu(ListView2);
    PopupMenuPeaylist->setObjectName(QStringLiteral("PopupMenuPéaylist"));
    deleteselecteditem1 = named<QAction>("deleteselecteditem1", QStringLiteral("delete selected item"),
                                         PopupMenuPeaylist);
    PopupMenuPeaylist->addAction(deleteselecteditem1);
    upperRow->addWidget(ListView2, 3);

    auto *right = new QVBoxLayout;
    PanelPlayer = new PlayerPanel(upper);
    PanelPlayer->setObjectName(QStringLiteral("PanelPlayer"));
    PanelPlayer->setMinimumSize(160, 120);
    right->addWidget(PanelPlayer, 1);
    LabelVideoFile = named<QLabel>("LabelVideoFile", upper);
    right->addWidget(LabelVideoFile);

    ToolBar2 = named<QToolBar>("ToolBar2", upper);
    ToolButton7 = toolButton(ToolBar2, "ToolButton7", QStringLiteral("play"));
    ToolButton6 = toolButton(ToolBar2, "ToolButton6", QStringLiteral("play >| <"));
    ToolButton9 = toolButton(ToolBar2, "ToolButton9", QStringLiteral("< 0.1 sec"));
    ToolButton10 = toolButton(ToolBar2, "ToolButton10", QStringLiteral("0.1 sec >"));
    ToolButton11 = toolButton(ToolBar2, "ToolButton11", QStringLiteral("pause"));
    ToolButton12 = toolButton(ToolBar2, "ToolButton12", QStringLiteral("resume"));
    ToolButton8 = toolButton(ToolBar2, "ToolButton8", QStringLiteral("stop"));
    right->addWidget(ToolBar2);

    ProgressBar1 = named<QProgressBar>("ProgressBar1", upper);
    // A 0..1 range at value 0 shows an empty bar until Timer1 knows a length.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(6);
    ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
    right->addWidget(ProgressBar1);

    TrackBar1 = new SelectionTrackBar(upper);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // A first range only: Timer1Timer and TrackBar1Change replace the maximum with the preview's
    // length in tenths.
    TrackBar1->setRange(0, 1000);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    right->addWidget(TrackBar1);

    ToolBar3 = named<QToolBar>("ToolBar3", upper);
    ToolButton2 = toolButton(ToolBar3, "ToolButton2", QStringLiteral("Start cut mark"));
    ToolButton3 = toolButton(ToolBar3, "ToolButton3", QStringLiteral("End cut mark"));
    ClearSel = toolButton(ToolBar3, "ClearSel", QStringLiteral("Clear selection"));
    ToolButton4 = toolButton(ToolBar3, "ToolButton4", QStringLiteral("Cut selection"));
    right->addWidget(ToolBar3);
    upperRow->addLayout(right, 4);
    halves->addWidget(upper);

    // ---- lower half: the timeline ----
    ListView1 = new TimelineView(halves);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    buildTimelineMenu();
    halves->addWidget(ListView1);
    halves->setStretchFactor(0, 1);
    halves->setStretchFactor(1, 1);

    RenderArea = named<QWidget>("RenderArea", this);
    RenderLayout = new QVBoxLayout(RenderArea);
    RenderLayout->setContentsMargins(0, 0, 0, 0);
    RenderLayout->setSpacing(2);
    outer->addWidget(RenderArea);

    Timer1 = named<QTimer>("Timer1", this);
    // Timer1 updates the position display every 200 ms, and TimerSelectionPlayer checks for the
    // selection's end every 50 ms.
    Timer1->setInterval(200);
    TimerSelectionPlayer = named<QTimer>("TimerSelectionPlayer", this);
    TimerSelectionPlayer->setInterval(50);
    Timer2 = named<QTimer>("Timer2", this);
    // Timer2 fires once, a second after closing, to hand back to the main window.
    Timer2->setInterval(1000);
    m_pauseWhenPlaying = named<QTimer>("PauseWhenPlaying", this);
    // The 20 ms tick is the unit of kPauseWaitTicks and kNoPictureTicks.
    m_pauseWhenPlaying->setInterval(20);
}

void TFormVideoEditorF::connectHandlers()
{
    // Each handler runs guarded: an exception goes to the program's hook.
    const auto bind = [this](QToolButton *b, void (TFormVideoEditorF::*handler)(), const char *where) {
        // The handler pointer and its name are copied into each connection, so bind's own
        // arguments need not outlive this call.
        connect(b, &QToolButton::clicked, this, [this, handler, where] { guarded(where, [&] { (this->*handler)(); }); });
    };
    bind(ToolButton1, &TFormVideoEditorF::ToolButton1Click, "ToolButton1Click");
    bind(ToolButton18, &TFormVideoEditorF::ToolButton18Click, "ToolButton18Click");
    bind(ToolButton17, &TFormVideoEditorF::ToolButton17Click, "ToolButton17Click");
    bind(ToolButton7, &TFormVideoEditorF::ToolButton7Click, "ToolButton7Click");
    bind(ToolButton6, &TFormVideoEditorF::ToolButton6Click, "ToolButton6Click");
    bind(ToolButton9, &TFormVideoEditorF::ToolButton9Click, "ToolButton9Click");
    bind(ToolButton10, &TFormVideoEditorF::ToolButton10Click, "ToolButton10Click");
    bind(ToolButton11, &TFormVideoEditorF::ToolButton11Click, "ToolButton11Click");
    bind(ToolButton12, &TFormVideoEditorF::ToolButton12Click, "ToolButton12Click");
    bind(ToolButton8, &TFormVideoEditorF::ToolButton8Click, "ToolButton8Click");
    bind(ToolButton2, &TFormVideoEditorF::ToolButton2Click, "ToolButton2Click");
    bind(ToolButton3, &TFormVideoEditorF::ToolButton3Click, "ToolButton3Click");
    bind(ClearSel, &TFormVideoEditorF::ClearSelClick, "ClearSelClick");

    connect(deleteselecteditem1, &QAction::triggered, this,
            [this] { guarded("deleteselecteditem1Click", [&] { deleteselecteditem1Click(); }); });
    connect(ListView2, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenuPeaylist->popup(ListView2->viewport()->mapToGlobal(pos));
    });
    // Double-clicks on the source list arrive through eventFilter on its viewport.
    ListView2->viewport()->installEventFilter(this);

    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { guarded("TrackBar1Change", [&] { TrackBar1Change(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { guarded("Timer1Timer", [&] { Timer1Timer(); }); });
    connect(TimerSelectionPlayer, &QTimer::timeout, this,
            [this] { guarded("TimerSelectionPlayerTimer", [&] { TimerSelectionPlayerTimer(); }); });
    connect(Timer2, &QTimer::timeout, this, [this] { guarded("Timer2Timer", [&] { Timer2Timer(); }); });
    connect(m_pauseWhenPlaying, &QTimer::timeout, this,
            [this] { guarded("pauseWhenPlayingTick", [&] { pauseWhenPlayingTick(); }); });
    connectTimelineHandlers();
}

// ---------------------------------------------------------------- showing

void TFormVideoEditorF::showEditor()
{
    // Only a hidden editor is centred on the main window; one already on screen keeps its place
    // and is only raised.
    if (!isVisible()) {
        if (QWidget *main = m_host.mainWindow())
            move(main->frameGeometry().center() - rect().center());
        show();
    }
    raise();
    activateWindow();
}

void TFormVideoEditorF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show started by the program begins a new usage record; every show queues the look.
    if (!event->spontaneous())
        FormShow();
    queueEditorLook();
}

void TFormVideoEditorF::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Gaining focus reapplies the look, which another window may have changed in the meantime.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        queueEditorLook();
}

void TFormVideoEditorF::closeEvent(QCloseEvent *event)
{
    // The base handler accepts the close, so the window is only hidden, and FormClose then starts
    // the one-second handover.
    QWidget::closeEvent(event); // accepted: the window is hidden
    FormClose();
}

void TFormVideoEditorF::FormShow()
{
    EditorUsage = TUsageStat();
    EditorUsage.starttime = usageTimeNow();
}

// Switching the look repaints every window, so it never runs inside a paint
// or show of this window: it is queued, once at a time.
void TFormVideoEditorF::queueEditorLook()
{
    // One queued call is enough: further requests before it runs are dropped.
    if (m_lookQueued)
        return;
    m_lookQueued = true;
    QMetaObject::invokeMethod(this, [this] { applyEditorLook(); }, Qt::QueuedConnection);
}

void TFormVideoEditorF::applyEditorLook()
{
    m_lookQueued = false;
    // An editor hidden again before the queued call ran leaves the look and the main window alone.
    if (!isVisible())
        return;
    try {
        // The style is set only when it differs, since each switch repaints every window.
        if (m_host.currentStyle() != kWindowsLook)
            m_host.applyStyle(kWindowsLook);
        if (QWidget *main = m_host.mainWindow())
            main->hide();
    } catch (...) {
        // the look is a nicety; the editor works without it
    }
}

void TFormVideoEditorF::FormClose()
{
    // Nothing that runs here stops: the preview plays on, a job goes on.
    Timer2->start();
}

void TFormVideoEditorF::Timer2Timer()
{
    // Completes the usage record begun in FormShow and passes it to the host. It then shows the
    // main window, stops Timer2 so this runs once per close, restores the program's look and hides
    // the editor.
    EditorUsage.StartCounter = QString::number(m_host.startCounter());
    EditorUsage.VCodec = QStringLiteral("EDITOR");
    EditorUsage.endtime = usageTimeNow();
    m_host.appendUsage(EditorUsage);
    if (QWidget *main = m_host.mainWindow())
        main->show();
    Timer2->stop();
    m_host.applyStyle(kRubyGraphite);
    hide();
}

// ---------------------------------------------------------------- sources

void TFormVideoEditorF::AddSourceVideo(const QString &path) { AddSourceRow(videoDetailsFor(path)); }

// Fills one source row: name, path and flag on column 1 (the last two as data), path text in
// column 2 and size in column 3.
void TFormVideoEditorF::AddSourceRow(const TVideoReszletek &record)
{
    auto *row = new QTreeWidgetItem(ListView2);
    row->setText(1, record.VideoName);
    row->setData(1, kPathRole, record.VideoPath);
    row->setData(1, kFlagRole, record.Flag);
    row->setText(2, record.VideoPath);
    row->setText(3, record.SizeText);
    RenderJobs->sourceProbes().learn(record.VideoPath); // a render then needs no probe
}

QStringList TFormVideoEditorF::OpenDialog1Files()
{
    return dialogs().openFiles(this, QString(), qtFileFilter(EditorRules::sourceFileFilter()), true);
}

void TFormVideoEditorF::ToolButton1Click()
{
    // When there is no setup dialog or no output folder, the user is told and the setup is run
    // modally. Files are then offered whatever the outcome.
    if (!m_setup || m_setup->EditOutPutLocation->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Please, first setup!"));
        if (m_setup)
            m_setup->exec();
        // adding goes on whatever was done there
    }
    for (const QString &name : listableFiles(OpenDialog1Files()))
        AddSourceVideo(name);
}

void TFormVideoEditorF::ToolButton18Click()
{
    // A "no" keeps everything. A "yes" empties the sources and the timeline, but CurrentSource and
    // a running preview stay.
    if (!dialogs().question(this, QStringLiteral("Clear editor contents?")))
        return;
    ListView2->clear();
    clearTimeline();
}

void TFormVideoEditorF::ToolButton17Click()
{
    if (m_setup)
        m_setup->exec();
}

bool TFormVideoEditorF::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches: every event, the double-click included, still goes on to the list.
    if (watched == ListView2->viewport() && event->type() == QEvent::MouseButtonDblClick)
        guarded("ListView2DblClick", [&] { ListView2DblClick(); });
    return QWidget::eventFilter(watched, event);
}

void TFormVideoEditorF::ListView2DblClick()
{
    // The slider and both marks are reset before the selection is checked, so a double-click on
    // empty space clears them too.
    TrackBar1->setValue(0);
    TrackBar1->setSelStart(0);
    TrackBar1->setSelEnd(0);
    const QList<QTreeWidgetItem *> selected = ListView2->selectedItems();
    if (selected.isEmpty())
        return;
    // A copy: deleting or changing the row afterwards leaves the preview's source as it is.
    CurrentSource = recordOf(selected.first());
    LabelVideoFile->setText(CurrentSource->VideoName);
    OpenPreview(true);
    // The new preview is toggled once right after it starts playing.
    if (PreviewPlayer)
        PreviewPlayer->togglePause();
}

void TFormVideoEditorF::deleteselecteditem1Click()
{
    // CurrentSource is the editor's own copy: it stays previewable.
    const QList<QTreeWidgetItem *> selected = ListView2->selectedItems();
    if (!selected.isEmpty())
        delete selected.first();
}

// ---------------------------------------------------------------- preview

void TFormVideoEditorF::OpenPreview(bool play)
{
    // A stopped or new preview is no longer one a seek woke: the next play is not paused.
    m_pauseWhenPlaying->stop();
    // Stop only: the player and its length are kept, so play, seek and resume can wake it later.
    // Without a player, play false still builds one and leaves it unplayed.
    if (PreviewPlayer && !play) {
        PreviewPlayer->stop();
        return;
    }
    // A new player starts with no remembered length from the old one.
    m_lengthWhileWaking = 0;
    if (PreviewPlayer) {
        PreviewPlayer->stop();
        PreviewPlayer.reset();
    }
    // No picture of the previous source stays under the new name.
    PanelPlayer->clear();
    m_previewFailed = false;
    if (!CurrentSource)
        return;
    // A null player ends here: the panel stays blank and Timer1 does nothing.
    PreviewPlayer = mediaPlayers().create(PlayerArgs::kEditorPreview,
                                          MediaSource::file(CurrentSource->VideoPath));
    if (!PreviewPlayer)
        return;
    // The panel is bound before playing, so the first frames go to it.
    PanelPlayer->bind(*PreviewPlayer);
    if (play) {
        PreviewPlayer->play();
        PreviewPlayer->setVolume(50);
    }
    // A missing file is reported at once rather than when Timer1 sees failed().
    if (!QFileInfo(CurrentSource->VideoPath).isFile())
        showPreviewFailure();
}

void TFormVideoEditorF::showPreviewFailure()
{
    // The flag keeps Timer1Timer from reporting the same failure on every tick.
    m_previewFailed = true;
    PanelPlayer->clear();
    showSourceName();
}

void TFormVideoEditorF::showSourceName()
{
    if (!CurrentSource)
        return;
    // A failed source shows the language text with the name put in through arg.
    LabelVideoFile->setText(m_previewFailed ? m_host.LangText(QStringLiteral("EditorPreviewFailed"))
                                                  .arg(CurrentSource->VideoName)
                                            : CurrentSource->VideoName);
}

bool TFormVideoEditorF::wakePreview()
{
    // Only an existing player that is inactive and not failed is restarted. Its largest length so
    // far is kept first, because a reopening player reads length 0 for a moment.
    if (!PreviewPlayer || PreviewPlayer->isActive() || PreviewPlayer->failed())
        return false;
    m_lengthWhileWaking = qMax(m_lengthWhileWaking, PreviewPlayer->length());
    PreviewPlayer->stop();
    PreviewPlayer->play();
    return true;
}

bool TFormVideoEditorF::seekPreview(qint64 ms)
{
    if (!PreviewPlayer)
        return false;
    const bool woken = wakePreview();
    PreviewPlayer->seek(ms);
    // Polling starts from zero ticks for this wake.
    if (woken) { // show the picture there, as a paused preview would
        m_pauseWaitTicks = 0;
        m_playingTicks = 0;
        m_pauseWhenPlaying->start();
    }
    return woken;
}

qint64 TFormVideoEditorF::previewLengthMs()
{
    // For example, a reopening player that reads 0 after a 62000 ms length returns 62000. The
    // first length above 0 clears the memory.
    const qint64 length = PreviewPlayer ? PreviewPlayer->length() : 0;
    if (length > 0)
        m_lengthWhileWaking = 0;
    return length > 0 ? length : m_lengthWhileWaking;
}

void TFormVideoEditorF::pauseWhenPlayingTick()
{
    // Past 500 ticks (about 10 s) the polling gives up without pausing.
    if (!PreviewPlayer || ++m_pauseWaitTicks > kPauseWaitTicks) {
        m_pauseWhenPlaying->stop();
        return;
    }
    // Only isPlaying() == 1 counts as playing; any other value waits for the next tick.
    if (PreviewPlayer->isPlaying() != 1)
        return;
    // Paused before its video output is up, the panel would stay black (on
    // a busy machine the output can come up well after playing began); a
    // source without a picture never gets one.
    if (PreviewPlayer->hasVideoOutput() || !PreviewPlayer->hasVideoTrack()
        || ++m_playingTicks > kNoPictureTicks) {
        m_pauseWhenPlaying->stop();
        PreviewPlayer->togglePause();
    }
}

// Play reopens the preview from the start through OpenPreview(true), even while one is playing.
void TFormVideoEditorF::ToolButton7Click()
{
    if (CurrentSource)
        OpenPreview(true);
}

void TFormVideoEditorF::ToolButton6Click()
{
    if (!PreviewPlayer)
        return;
    m_pauseWhenPlaying->stop();
    if (!wakePreview())
        PreviewPlayer->play();
    // The selection's start, in tenths, is turned into ms: a mark at 125 seeks to 12.5 s.
    PreviewPlayer->seek(tenthsToMs(TrackBar1->selStart()));
    // The clock restarts with the seek, so TimerSelectionPlayerTimer measures from the selection's
    // start.
    m_selectionClock.restart();
    TimerSelectionPlayer->start();
}

void TFormVideoEditorF::stepPreview(qint64 deltaMs)
{
    if (!PreviewPlayer)
        return;
    // A woken preview pauses by itself once it plays.
    if (!seekPreview(PreviewPlayer->time() + deltaMs) && PreviewPlayer->isPlaying() == 1)
        PreviewPlayer->togglePause();
}

void TFormVideoEditorF::ToolButton9Click() { stepPreview(-100); }

void TFormVideoEditorF::ToolButton10Click() { stepPreview(100); }

void TFormVideoEditorF::ToolButton11Click()
{
    if (PreviewPlayer && PreviewPlayer->isPlaying() == 1)
        PreviewPlayer->togglePause();
}

void TFormVideoEditorF::ToolButton12Click()
{
    if (!PreviewPlayer)
        return;
    m_pauseWhenPlaying->stop();
    // A paused or playing preview is toggled. A stopped or finished one is woken instead, which
    // plays it from the start.
    if (!wakePreview()) // a preview at its end plays again from the start
        PreviewPlayer->togglePause();
}

void TFormVideoEditorF::ToolButton8Click()
{
    // OpenPreview(false) only stops the player; it stays for later wakes.
    if (PreviewPlayer)
        OpenPreview(false);
}

void TFormVideoEditorF::TimerSelectionPlayerTimer()
{
    if (!PreviewPlayer)
        return;
    const int playing = PreviewPlayer->isPlaying();
    // The position comes from m_selectionClock, fed with the player's time and whether it plays.
    const qint64 now = m_selectionClock.time(PreviewPlayer->time(), playing == 1);
    // Reaching the end mark while playing pauses the preview and stops this timer. While the
    // preview is not playing, the timer keeps polling.
    if (now >= tenthsToMs(TrackBar1->selEnd()) && playing == 1) {
        TimerSelectionPlayer->stop();
        PreviewPlayer->togglePause();
    }
}

void TFormVideoEditorF::setProgressMaximum(qint64 tenths)
{
    // An empty bar for an unknown length (a 0..0 range would animate as busy).
    ProgressBar1->setRange(0, qMax(1, clampToInt(tenths)));
}

void TFormVideoEditorF::Timer1Timer()
{
    if (!PreviewPlayer)
        return;
    // A player failure found while polling is reported once.
    if (PreviewPlayer->failed() && !m_previewFailed)
        showPreviewFailure();
    // The length in tenths sets both the slider's and the bar's maximum on every tick.
    const qint64 max = msToTenths(previewLengthMs());
    TrackBar1->setMaximum(clampToInt(max)); // a smaller maximum pulls the slider back
    setProgressMaximum(max);
    if (!PreviewPlayer)
        return;
    const qint64 t = msToTenths(PreviewPlayer->time());
    ProgressBar1->setToolTip(QStringLiteral("Current position: ") + QString::number(t));
    // The position is capped at the bar's maximum, so a time past a short or unknown length fills
    // the bar without overflowing it.
    ProgressBar1->setValue(qMin(clampToInt(t), ProgressBar1->maximum()));
}

void TFormVideoEditorF::TrackBar1Change()
{
    // Between the start mark and the end mark, the selection's end follows the slider.
    if (CutEndPending)
        TrackBar1->setSelEnd(TrackBar1->value());
    if (PreviewPlayer) {
        // The maximum is refreshed before the seek, and the slider's value in tenths becomes the
        // seek time in ms.
        TrackBar1->setMaximum(clampToInt(msToTenths(previewLengthMs())));
        seekPreview(tenthsToMs(TrackBar1->value()));
    }
}

// ---------------------------------------------------------------- cut marks

void TFormVideoEditorF::ToolButton2Click()
{
    TrackBar1->setSelStart(TrackBar1->value());
    // From now on, each slider move sets the end mark until ToolButton3Click fixes it.
    CutEndPending = true;
}

void TFormVideoEditorF::ToolButton3Click()
{
    TrackBar1->setSelEnd(TrackBar1->value());
    CutEndPending = false;
}

void TFormVideoEditorF::ClearSelClick()
{
    // Clearing does not reset CutEndPending: after a start mark, the end still follows the slider.
    TrackBar1->setSelStart(0);
    TrackBar1->setSelEnd(0);
}

