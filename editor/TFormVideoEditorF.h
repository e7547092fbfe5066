#pragma once
#include "common/MediaPlayer.h"
#include "core/UsageStat.h"
#include "core/VideoReszletek.h"
#include "editor/PlaybackClock.h"
#include "editor/TEditedElement.h"
#include "editor/TFormEditorSetupF.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class EditorJobs;
class MainHost;
class PlayerPanel;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QAction;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class SelectionTrackBar;
class TimelineView;

// The video editor: source videos, a preview with transport and cut marks
// (upper half) and the clip timeline (lower half). Made once at start-up and
// only hidden when closed, so sources, clips and the preview survive between
// openings. While it is on screen the main window is hidden and the program
// uses the "Windows" look.
class TFormVideoEditorF : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVideoEditorF(MainHost &host, QWidget *parent = nullptr);
    ~TFormVideoEditorF() override;

    // ---- what the rest of the program uses ----
    MainHost &host() { return m_host; }
    // The setup window is made after the editor; start-up hands it over.
    void setEditorSetup(TFormEditorSetupF *setup) { m_setup = setup; }
    TFormEditorSetupF *editorSetup() const { return m_setup; }
    // The main window's "Video Editor" button: show modeless, or bring forward.
    void showEditor();

    // ---- sources ----
    void AddSourceVideo(const QString &path);
    void AddSourceRow(const TVideoReszletek &record);
    // Shows OpenDialog1 (several existing files); empty when cancelled.
    QStringList OpenDialog1Files();

    // ---- preview ----
    // Makes the preview anew for CurrentSource and plays it, or (play false)
    // only stops a running preview.
    void OpenPreview(bool play);
    // The editor's own copy of the source opened last; a row's record is
    // never changed through it.
    std::optional<TVideoReszletek> CurrentSource;
    std::unique_ptr<MediaPlayer> PreviewPlayer;
    TUsageStat EditorUsage;
    bool CutEndPending = false; // set by the start mark: the end follows the slider

    // ---- timeline ----
    // The clips of ListView1 in list order (copies).
    QList<TEditedElement> clipsInOrder() const;
    // The clip an item carries, and its image in ImageList2.
    static TEditedElement clipOf(const QListWidgetItem *item);
    static int imageIndexOf(const QListWidgetItem *item);
    QListWidgetItem *selectedClipItem() const;
    // Appends an item for `clip`, whose Thumbnail holds its clean picture.
    void AddClipThumbnail(const TEditedElement &clip);
    // Redraws the selected item's image with the effect line.
    void RedrawClipThumbnail(const TEditedElement &clip, QListWidgetItem *item);
    // Puts a copy of `item` right after row `index` and deletes `item`.
    void MoveClipItem(QListWidget *view, int index, QListWidgetItem *item);
    int ThumbnailCount = 0;  // the image index of the next item; never lowered
    QList<QImage> ImageList2; // one image per clip ever made: it only grows
    QListWidgetItem *CutItem = nullptr;
    // The pauses of a cut's snapshot retries and of opening a clip; tests
    // may replace them.
    std::function<QCoro::Task<>(int ms)> pauseFor;

    // ---- handlers ----
    void FormShow();
    void FormClose();
    void Timer2Timer();
    void ToolButton1Click();  // "Add Video file"
    void ToolButton18Click(); // "Clear all"
    void ToolButton17Click(); // "Editor setup"
    void ListView2DblClick();
    void deleteselecteditem1Click();
    void ToolButton7Click();  // play
    void ToolButton6Click();  // play >| <
    void ToolButton9Click();  // < 0.1 sec
    void ToolButton10Click(); // 0.1 sec >
    void ToolButton11Click(); // pause
    void ToolButton12Click(); // resume
    void ToolButton8Click();  // stop
    void TimerSelectionPlayerTimer();
    void Timer1Timer();
    void TrackBar1Change();
    void ToolButton2Click(); // "Start cut mark"
    void ToolButton3Click(); // "End cut mark"
    void ClearSelClick();
    QCoro::Task<> ToolButton4Click(); // "Cut selection"
    QCoro::Task<> ListView1DblClick();
    void ListView1DragDrop(QListWidgetItem *target);
    void FormResize();
    void Deletevideoelement1Click();
    void Copyitem1Click();
    void Pasteitem1Click();
    void FadeIn1Click();
    void FadeOut1Click();
    void FadeInandOut1Click();
    void Fadedisabled1Click();
    void Mirrorenabled1Click();
    void Mirrordisabled1Click();
    void Deshake1Click();
    void Deshakedeisbled1Click();

    // ---- controls ----
    QHBoxLayout *ToolRow = nullptr; // the tool bars along the top
    QToolBar *ToolBar1 = nullptr;   // sources and setup
    QToolButton *ToolButton1 = nullptr, *ToolButton18 = nullptr, *ToolButton17 = nullptr;
    QTreeWidget *ListView2 = nullptr; // sources
    QMenu *PopupMenuPeaylist = nullptr;
    QAction *deleteselecteditem1 = nullptr;
    PlayerPanel *PanelPlayer = nullptr;
    QLabel *LabelVideoFile = nullptr;
    QToolBar *ToolBar2 = nullptr; // transport
    QToolButton *ToolButton7 = nullptr, *ToolButton6 = nullptr, *ToolButton9 = nullptr,
                *ToolButton10 = nullptr, *ToolButton11 = nullptr, *ToolButton12 = nullptr,
                *ToolButton8 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    SelectionTrackBar *TrackBar1 = nullptr; // tenths of a second; the cut marks are its selection
    QToolBar *ToolBar3 = nullptr;           // cut marks
    QToolButton *ToolButton2 = nullptr, *ToolButton3 = nullptr, *ClearSel = nullptr,
                *ToolButton4 = nullptr;
    TimelineView *ListView1 = nullptr; // the clip timeline
    QMenu *PopupMenu1 = nullptr;
    QAction *Deletevideoelement1 = nullptr, *Copyitem1 = nullptr, *Pasteitem1 = nullptr,
            *FADEOnly25FPS1 = nullptr, *FadeIn1 = nullptr, *FadeOut1 = nullptr,
            *FadeInandOut1 = nullptr, *Fadedisabled1 = nullptr, *Mirrorenabled1 = nullptr,
            *Mirrordisabled1 = nullptr, *Deshake1 = nullptr, *Deshakedeisbled1 = nullptr;
    QTimer *Timer1 = nullptr, *TimerSelectionPlayer = nullptr, *Timer2 = nullptr;
    // The rendering controls live here (sound track, memo, buttons, progress).
    QWidget *RenderArea = nullptr;
    QVBoxLayout *RenderLayout = nullptr;

    // ---- rendering, picture videos and sound track (TFormVideoEditorF_render.cpp) ----
    // The render and picture jobs with their state (OutputPrefix, RenderCount,
    // SoundTrackPath, ToolStatusLine) and tool factories.
    EditorJobs *RenderJobs = nullptr;
    QCoro::Task<> SpeedButton1Click(); // "Start rendering "
    void Button1Click();               // "Choose"
    void deletesoundtrack1Click();     // "delete sound track"
    void ToolButton19Click();          // "Interrupt process "
    void ToolButton23Click();          // "How to use"
    QCoro::Task<> ToolButton25Click(); // "Add image"
    QToolButton *SpeedButton1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QLabel *Label2 = nullptr, *LabelNewSoundTrack = nullptr;
    QPushButton *Button1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *deletesoundtrack1 = nullptr;
    QToolButton *ToolButton25 = nullptr, *ToolButton19 = nullptr, *ToolButton23 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void connectHandlers();
    void setupRender();
    void queueEditorLook();
    void applyEditorLook();
    void clearTimeline();
    void setProgressMaximum(qint64 tenths);
    void buildTimelineMenu();
    void connectTimelineHandlers();
    void refreshIcon(QListWidgetItem *item);
    // ---- preview helpers ----
    // A player that was stopped or ran to its end ignores seeks and pauses:
    // it is started again first. True when it was.
    bool wakePreview();
    // Seeks the preview; one that had to be started again pauses as soon as
    // it plays, so it shows the picture there (then true).
    bool seekPreview(qint64 ms);
    void stepPreview(qint64 deltaMs);
    void pauseWhenPlayingTick();
    // The player's length; while a woken player opens its media again (its
    // length reads 0 for a moment), the length it had.
    qint64 previewLengthMs();
    void showPreviewFailure();
    void showSourceName(); // LabelVideoFile: the name, or that it cannot be played
    void setEffects(std::optional<bool> fadeIn, std::optional<bool> fadeOut,
                    std::optional<bool> mirror, std::optional<bool> deshake);

    MainHost &m_host;
    QPointer<TFormEditorSetupF> m_setup;
    bool m_lookQueued = false;
    QTimer *m_pauseWhenPlaying = nullptr; // polls a woken preview until it plays
    int m_pauseWaitTicks = 0;
    int m_playingTicks = 0;
    // Counted in ticks of 20 ms; a busy machine stretches them.
    static constexpr int kPauseWaitTicks = 500; // 10 s until it plays
    static constexpr int kNoPictureTicks = 250; // 5 s playing a picture that no video output shows
    qint64 m_lengthWhileWaking = 0;
    bool m_previewFailed = false;  // the source cannot be played
    PlaybackClock m_selectionClock; // the time of a selection play
};

Q_DECLARE_METATYPE(TEditedElement)
