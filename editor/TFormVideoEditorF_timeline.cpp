// The editor's timeline: cutting clips with their thumbnails, effects,
// opening a clip in the preview and re-ordering.
#include "editor/TFormVideoEditorF.h"

#include "common/Application.h"
#include "common/HandlerTask.h"
#include "common/JobRegistry.h"
#include "core/MainHost.h"
#include "editor/ClipThumbnail.h"
#include "editor/EditorJobs.h"
#include "editor/EditorRules.h"
#include "editor/SelectionTrackBar.h"
#include "editor/TimelineView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <limits>
#include <qcoro/qcorotimer.h>

using EditorRules::tenthsToMs;

namespace {

// Each timeline item carries its clip record under kClipRole and the index of its thumbnail in
// ImageList2 under kImageIndexRole.
constexpr int kClipRole = Qt::UserRole;
constexpr int kImageIndexRole = Qt::UserRole + 1;

// An awaitable pause; connectTimelineHandlers installs it as pauseFor for the cutting and opening
// coroutines.
QCoro::Task<> sleepMs(int ms) { return QCoro::sleepFor(std::chrono::milliseconds(ms)); }

// Clamps tenths of a second to the int range the slider takes: 3000000000 becomes 2147483647,
// while -5 stays -5.
int toSliderValue(qint64 tenths)
{
    return int(qBound(qint64(std::numeric_limits<int>::min()), tenths,
                      qint64(std::numeric_limits<int>::max())));
}

// Enables a button again when the scope ends, whichever way it ends.
struct EnableOnExit
{
    QPointer<QToolButton> button;
    ~EnableOnExit()
    {
        // The QPointer is null if the button was deleted while a coroutine was suspended; then
        // nothing is enabled.
        if (button)
            button->setEnabled(true);
    }
};

// Rethrows the captured exception to reach its message; anything not derived from std::exception
// is reported with empty text.
void reportFailure(const char *where, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        Application::reportException(QString::fromUtf8(where), QString::fromUtf8(e.what()));
    } catch (...) {
        Application::reportException(QString::fromUtf8(where), QString());
    }
}

} // namespace

void TFormVideoEditorF::buildTimelineMenu()
{
    // The menu is parented to ListView1, so Qt deletes it with the view.
    PopupMenu1 = new QMenu(ListView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Creates an action owned by the menu, names it, appends it and stores it in the member passed
    // by reference, so call order is menu order.
    const auto item = [this](QAction *&action, const char *name, const QString &caption) {
        action = new QAction(caption, PopupMenu1);
        action->setObjectName(QString::fromLatin1(name));
        PopupMenu1->addAction(action);
    };
    item(Deletevideoelement1, "Deletevideoelement1", QStringLiteral("Delete video item"));
    item(Copyitem1, "Copyitem1", QStringLiteral("Cut item"));
    item(Pasteitem1, "Pasteitem1", QStringLiteral("Paste item"));
    PopupMenu1->addSeparator();
    item(FADEOnly25FPS1, "FADEOnly25FPS1", QStringLiteral("FADE (Only 25 FPS)"));
    PopupMenu1->addSeparator();
    item(FadeIn1, "FadeIn1", QStringLiteral("Fade In"));
    item(FadeOut1, "FadeOut1", QStringLiteral("Fade Out"));
    item(FadeInandOut1, "FadeInandOut1", QStringLiteral("Fade In and Out"));
    item(Fadedisabled1, "Fadedisabled1", QStringLiteral("Fade disabled"));
    PopupMenu1->addSeparator();
    item(Mirrorenabled1, "Mirrorenabled1", QStringLiteral("Mirror "));
    item(Mirrordisabled1, "Mirrordisabled1", QStringLiteral("Mirror disabled"));
    PopupMenu1->addSeparator();
    item(Deshake1, "Deshake1", QStringLiteral("Deshake"));
    item(Deshakedeisbled1, "Deshakedeisbled1", QStringLiteral("Deshake deisbled"));
}

void TFormVideoEditorF::connectTimelineHandlers()
{
    // pauseFor has to be set before ToolButton4Click or ListView1DblClick runs, since both await
    // it.
    pauseFor = &sleepMs;
    // Connects an action to a member handler, run inside guarded under the given name.
    const auto bind = [this](QAction *a, void (TFormVideoEditorF::*handler)(), const char *where) {
        connect(a, &QAction::triggered, this,
                [this, handler, where] { guarded(where, [&] { (this->*handler)(); }); });
    };
    bind(Deletevideoelement1, &TFormVideoEditorF::Deletevideoelement1Click, "Deletevideoelement1Click");
    bind(Copyitem1, &TFormVideoEditorF::Copyitem1Click, "Copyitem1Click");
    bind(Pasteitem1, &TFormVideoEditorF::Pasteitem1Click, "Pasteitem1Click");
    bind(FadeIn1, &TFormVideoEditorF::FadeIn1Click, "FadeIn1Click");
    bind(FadeOut1, &TFormVideoEditorF::FadeOut1Click, "FadeOut1Click");
    bind(FadeInandOut1, &TFormVideoEditorF::FadeInandOut1Click, "FadeInandOut1Click");
    bind(Fadedisabled1, &TFormVideoEditorF::Fadedisabled1Click, "Fadedisabled1Click");
    bind(Mirrorenabled1, &TFormVideoEditorF::Mirrorenabled1Click, "Mirrorenabled1Click");
    bind(Mirrordisabled1, &TFormVideoEditorF::Mirrordisabled1Click, "Mirrordisabled1Click");
    bind(Deshake1, &TFormVideoEditorF::Deshake1Click, "Deshake1Click");
    bind(Deshakedeisbled1, &TFormVideoEditorF::Deshakedeisbled1Click, "Deshakedeisbled1Click");

    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // For a scroll area the position arrives in viewport coordinates, so it is mapped from the
        // viewport rather than the view.
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos));
    });
    // target is nullptr when the drop lands where no item lies; ListView1DragDrop then does
    // nothing.
    connect(ListView1, &TimelineView::droppedOnto, this, [this](QListWidgetItem *target) {
        guarded("ListView1DragDrop", [&] { ListView1DragDrop(target); });
    });
    // The handlers below finish on their own.
    connect(ListView1, &TimelineView::doubleClickedView, this, [this] { startHandler(this, ListView1DblClick()); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { startHandler(this, ToolButton4Click()); });
}

// ---------------------------------------------------------------- items

TEditedElement TFormVideoEditorF::clipOf(const QListWidgetItem *item)
{
    // A null item gives a default-built clip.
    return item ? item->data(kClipRole).value<TEditedElement>() : TEditedElement();
}

int TFormVideoEditorF::imageIndexOf(const QListWidgetItem *item)
{
    // A null item gives -1, which refreshIcon's range check rejects.
    return item ? item->data(kImageIndexRole).toInt() : -1;
}

QListWidgetItem *TFormVideoEditorF::selectedClipItem() const
{
    // The view allows single selection only, so the first selected item is the only one.
    const QList<QListWidgetItem *> selected = ListView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QList<TEditedElement> TFormVideoEditorF::clipsInOrder() const
{
    QList<TEditedElement> clips;
    // Rows are read top to bottom, so list order, not creation order, is the order handed to
    // rendering.
    for (int row = 0; row < ListView1->count(); ++row)
        clips << clipOf(ListView1->item(row));
    return clips;
}

void TFormVideoEditorF::refreshIcon(QListWidgetItem *item)
{
    const int index = imageIndexOf(item);
    if (index >= 0 && index < ImageList2.size())
        item->setIcon(QIcon(QPixmap::fromImage(ImageList2.at(index))));
}

void TFormVideoEditorF::clearTimeline()
{
    // The clips go with their items; the images stay in ImageList2.
    CutItem = nullptr;
    // CutItem is reset before clear deletes the items, so Pasteitem1Click never receives a pointer
    // to a deleted item.
    ListView1->clear();
}

// ---------------------------------------------------------------- cutting

QCoro::Task<> TFormVideoEditorF::ToolButton4Click()
{
    // The guard exists before the button is disabled and re-enables it on every exit: the early
    // return, a co_return after a pause, or a caught throw.
    EnableOnExit enableAgain{ToolButton4};
    ToolButton4->setEnabled(false);
    if (!CurrentSource)
        co_return;
    // self turns null if the window is destroyed while the coroutine waits.
    QPointer<TFormVideoEditorF> self(this);
    try {
        TEditedElement clip = EditorRules::makeClip(*CurrentSource, TrackBar1->selStart(),
                                                    TrackBar1->selEnd(), m_host.programDir());
        if (PreviewPlayer) {
            PreviewPlayer->stop();
            PreviewPlayer->seek(tenthsToMs(clip.StartTenths));
            PreviewPlayer->play();
            PreviewPlayer->seek(tenthsToMs(clip.StartTenths));
        }
        const QString work = EditorRules::workFolder(m_host.programDir());
        QDir().mkpath(work);
        // A picture left by an earlier cut must never stand for this one.
        const QString shot = work + QStringLiteral("shotim.png");
        // Removing the file first means a failed snapshot leaves no picture to load, rather than a
        // stale one.
        QFile::remove(shot);

        // The retries are a job of their own: the close path can end them.
        auto stopped = std::make_shared<bool>(false);
        QObject job;
        JobRegistration registration(&job, [stopped] { *stopped = true; });
        // A result of 0 counts as success; without a player, -1 keeps the loop running until its
        // four pauses are used up.
        int result = PreviewPlayer ? PreviewPlayer->snapshot(shot, 0, 0, 1) : -1;
        // At most five calls: the first, then up to four retries one second apart, so about four
        // seconds of waiting at most.
        for (int retry = 0; result != 0 && retry < 4; ++retry) {
            co_await pauseFor(1000);
            // Either the window closing or the job being stopped ends the coroutine here without
            // adding a clip.
            if (!self || *stopped)
                co_return;
            result = PreviewPlayer ? PreviewPlayer->snapshot(shot, 400, 400, 0) : -1;
        }

        QImage still;
        still.load(shot, "PNG"); // stays null when no call wrote a picture: grey then
        clip.Thumbnail = ClipThumbnail::cleanPicture(still);
        AddClipThumbnail(clip);
        ListView1->update();
    } catch (...) {
        reportFailure("ToolButton4Click", std::current_exception());
    }
}

void TFormVideoEditorF::AddClipThumbnail(const TEditedElement &clip)
{
    // The image is appended first; the item stores ThumbnailCount as its index into ImageList2,
    // and the count is incremented afterwards.
    ImageList2.append(ClipThumbnail::draw(clip, false));
    auto *item = new QListWidgetItem;
    // Items are checkable and start unchecked; a drag-drop swap carries the check mark with the
    // clip.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(kClipRole, QVariant::fromValue(clip));
    item->setData(kImageIndexRole, ThumbnailCount);
    refreshIcon(item);
    ListView1->addItem(item);
    ++ThumbnailCount;
    RenderJobs->sourceProbes().learn(clip.SourceFile); // unless known and unchanged
}

// ---------------------------------------------------------------- effects

void TFormVideoEditorF::RedrawClipThumbnail(const TEditedElement &clip, QListWidgetItem *item)
{
    // Without a selection nothing is redrawn, even when an item is given.
    if (!item || !selectedClipItem())
        return;
    const int index = imageIndexOf(item);
    if (index < 0 || index >= ImageList2.size())
        return;
    // The image is replaced in place, so every item's index into ImageList2 stays valid; this call
    // passes true where AddClipThumbnail passes false.
    ImageList2[index] = ClipThumbnail::draw(clip, true);
    refreshIcon(item);
}

// An empty optional leaves that flag as it is; a set one overwrites it.
void TFormVideoEditorF::setEffects(std::optional<bool> fadeIn, std::optional<bool> fadeOut,
                                   std::optional<bool> mirror, std::optional<bool> deshake)
{
    QListWidgetItem *item = selectedClipItem();
    if (!item)
        return;
    TEditedElement clip = clipOf(item);
    // Example: FadeOut1Click passes false for fadeIn and true for fadeOut, so fade-in is switched
    // off while mirror and deshake keep their values.
    clip.FadeInOn = fadeIn.value_or(clip.FadeInOn);
    clip.FadeOutOn = fadeOut.value_or(clip.FadeOutOn);
    clip.MirrorOn = mirror.value_or(clip.MirrorOn);
    clip.DeshakeOn = deshake.value_or(clip.DeshakeOn);
    // The clip is a copy, so it is written back to the item before the thumbnail is redrawn.
    item->setData(kClipRole, QVariant::fromValue(clip));
    RedrawClipThumbnail(clip, item);
}

void TFormVideoEditorF::FadeIn1Click() { setEffects(true, false, {}, {}); }
void TFormVideoEditorF::FadeOut1Click() { setEffects(false, true, {}, {}); }
void TFormVideoEditorF::FadeInandOut1Click() { setEffects(true, true, {}, {}); }
void TFormVideoEditorF::Fadedisabled1Click() { setEffects(false, false, {}, {}); }
void TFormVideoEditorF::Mirrorenabled1Click() { setEffects({}, {}, true, {}); }
void TFormVideoEditorF::Mirrordisabled1Click() { setEffects({}, {}, false, {}); }
void TFormVideoEditorF::Deshake1Click() { setEffects({}, {}, {}, true); }
void TFormVideoEditorF::Deshakedeisbled1Click() { setEffects({}, {}, {}, false); }

// ---------------------------------------------------------------- opening a clip

QCoro::Task<> TFormVideoEditorF::ListView1DblClick()
{
    // The selected item is opened, not a position under the mouse; the view's base double-click
    // handling has already run.
    QListWidgetItem *item = selectedClipItem();
    if (!item)
        co_return;
    QPointer<TFormVideoEditorF> self(this);
    try {
        const TEditedElement clip = clipOf(item);
        // The editor's own copy: the source rows keep their records.
        if (!CurrentSource)
            CurrentSource = TVideoReszletek();
        // Only path and name are written; other fields of an existing CurrentSource keep their
        // values.
        CurrentSource->VideoPath = clip.SourceFile;
        CurrentSource->VideoName = clip.SourceName;
        OpenPreview(true);
        {
            QObject job;
            // The pause is registered as a job whose stop action does nothing, so stopping does
            // not end it early; only the self check below ends the coroutine.
            JobRegistration registration(&job, [] {});
            co_await pauseFor(500);
        }
        if (!self)
            co_return;
        // The selection end is set before its start, and both before the slider value.
        TrackBar1->setSelEnd(toSliderValue(clip.EndTenths));
        TrackBar1->setSelStart(toSliderValue(clip.StartTenths));
        TrackBar1->setValue(toSliderValue(clip.StartTenths)); // the slider change runs
        if (PreviewPlayer) {
            // The seek position is the slider value, converted from tenths to milliseconds.
            PreviewPlayer->seek(tenthsToMs(TrackBar1->value()));
            m_selectionClock.restart();
            TimerSelectionPlayer->start();
            showSourceName();
        }
    } catch (...) {
        reportFailure("ListView1DblClick", std::current_exception());
    }
}

// ---------------------------------------------------------------- re-ordering

void TFormVideoEditorF::ListView1DragDrop(QListWidgetItem *target)
{
    QListWidgetItem *dragged = selectedClipItem();
    // Dropping an item onto itself or onto empty space changes nothing.
    if (!dragged || !target || dragged == target)
        return;
    // The two items exchange clip, image and check mark.
    const QVariant clip = dragged->data(kClipRole), index = dragged->data(kImageIndexRole);
    const Qt::CheckState checked = dragged->checkState();
    // Positions stay and contents swap: with rows A, B, C and A dragged onto C, the rows read C,
    // B, A, which is the order clipsInOrder then returns.
    dragged->setData(kClipRole, target->data(kClipRole));
    dragged->setData(kImageIndexRole, target->data(kImageIndexRole));
    dragged->setCheckState(target->checkState());
    target->setData(kClipRole, clip);
    target->setData(kImageIndexRole, index);
    target->setCheckState(checked);
    // Each icon follows its item's new image index.
    refreshIcon(dragged);
    refreshIcon(target);
    ListView1->layOutAnew();
}

// Moves item to just after row index: a clone carrying the item's data goes in at index + 1, then
// the original is deleted. Example: rows A, B, C, D with A moved after C (index 2) become A, B, C,
// A', D, then B, C, A', D.
void TFormVideoEditorF::MoveClipItem(QListWidget *view, int index, QListWidgetItem *item)
{
    QListWidgetItem *copy = item->clone();
    view->insertItem(index + 1, copy);
    delete item;
}

// Only the pointer is remembered; nothing moves until Pasteitem1Click.
void TFormVideoEditorF::Copyitem1Click() { CutItem = selectedClipItem(); }

void TFormVideoEditorF::Pasteitem1Click()
{
    QListWidgetItem *selected = selectedClipItem();
    if (!selected || !CutItem)
        return;
    // The cut item lands right after the selected one.
    MoveClipItem(ListView1, ListView1->row(selected), CutItem);
    ListView1->layOutAnew();
    // MoveClipItem deleted the original item, so the pointer must not be kept.
    CutItem = nullptr;
}

void TFormVideoEditorF::Deletevideoelement1Click()
{
    QListWidgetItem *item = selectedClipItem();
    if (!item)
        return;
    if (CutItem == item)
        CutItem = nullptr; // a later paste finds nothing to move
    delete item;           // its clip goes with it; its image stays in ImageList2
    ListView1->layOutAnew();
    ListView1->update();
}

void TFormVideoEditorF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The base handling runs first, then the timeline is laid out again for the new width.
    FormResize();
}

void TFormVideoEditorF::FormResize() { ListView1->layOutAnew(); }
