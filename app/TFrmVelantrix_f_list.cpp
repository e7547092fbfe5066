// The conversion list: adding, removing, clearing items and the hand-over
// from the downloader.
#include "app/TFrmVelantrix_f.h"

#include "common/DialogService.h"
#include "common/HandlerTask.h"
#include "common/LayoutPause.h"
#include "common/PointerHold.h"
#include "common/TextTrim.h"
#include "core/FileDropFilter.h"
#include "core/TFrKezelorekordF.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

const QString kImportFilter = QStringLiteral(
    "*.mp3;*.webm;*.avi;*.dvx;*.xvid;*.mpg;*.mpeg;*.mpe;*.wmv;*.asf;*.mp4;*.m4v;*.mov;*.qt;*.3gp;"
    "*.3g2;*.3gpp;*.mkv;*.flv;*.swf;*.vob;*.dat;*.ogg;*.m4a;*.m4v");

// The frame's caption keys, in the order they are applied.
const char *const kCaptionKeys[] = {
    "FrKezelorekordF->BtDelRecord->Caption",
    "FrKezelorekordF->BtKonvertal->Caption",
    "FrKezelorekordF->BtOsszehasonlit->Caption",
    "FrKezelorekordF->ListView1->Columns->Items[1]->Caption",
    "FrKezelorekordF->ListView1->Columns->Items[2]->Caption",
    "FrKezelorekordF->ListView1->Columns->Items[3]->Caption",
};

} // namespace

void TFrmVelantrix_f::setupListHandlers()
{
    // Files dropped anywhere on the list area; the viewport gets the drag
    // events of a scroll area, so it is watched as well.
    auto *drop = new FileDropFilter(
        [this](const QStringList &paths) { AddFilesToList(listableFiles(paths)); }, this);
    ScrollBox1->viewport()->setAcceptDrops(true);
    ScrollBox1->installEventFilter(drop);
    ScrollBox1->viewport()->installEventFilter(drop);
}

void TFrmVelantrix_f::AddFileToList(const QString &path)
{
    // Behind a running import, or after many frames made without a return
    // to the event loop (a burst of hand-overs), the file waits its turn and
    // is listed in the next slice.
    if (addingFiles() || m_framesSinceLoop >= kMinFramesPerSlice) {
        AddFilesToList({path});
        return;
    }
    ListabaPakol(videoDetailsFor(path));
    RecountItems();
    BuildCommandTemplates(); // reaches the new frame alone when nothing else changed
}

void TFrmVelantrix_f::AddFilesToList(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    m_pendingAdds << paths;
    if (!m_addingFiles)
        startHandler(this, addPendingFiles());
}

QCoro::Task<> TFrmVelantrix_f::addPendingFiles()
{
    // A slice of frames, then back to the event loop: the window repaints,
    // its buttons answer, the count in the status bar grows, and the timers
    // and events each new frame leaves behind are dealt with before the
    // next slice adds more (Qt checks each new one against all that wait).
    // The first slice runs before this returns, so a small import is listed
    // at once.
    m_addingFiles = true;
    QPointer<TFrmVelantrix_f> self(this);
    while (!m_pendingAdds.isEmpty() && !m_closing) {
        if (m_framesSinceLoop >= kMinFramesPerSlice) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return;
            continue;
        }
        const QStringList captions = itemFrameCaptions(); // the language of this moment
        const PointerHold held(listArea); // the slice returns to the event loop only at its end
        QElapsedTimer slice;
        slice.start();
        for (int made = 0; !m_pendingAdds.isEmpty()
                           && (made < kMinFramesPerSlice || slice.elapsed() < kSliceMs);
             ++made)
            makeItemFrame(videoDetailsFor(m_pendingAdds.takeFirst()), captions);
        RecountItems();
        BuildCommandTemplates();
    }
    m_pendingAdds.clear();
    m_addingFiles = false;
}

TFrKezelorekordF *TFrmVelantrix_f::ListabaPakol(const TVideoReszletek &record)
{
    return makeItemFrame(record, itemFrameCaptions());
}

QStringList TFrmVelantrix_f::itemFrameCaptions() const
{
    QStringList captions;
    for (const char *key : kCaptionKeys)
        captions << LangText(QString::fromLatin1(key));
    return captions;
}

TFrKezelorekordF *TFrmVelantrix_f::makeItemFrame(const TVideoReszletek &record,
                                                 const QStringList &captions)
{
    // Counts the frames made until the event loop runs again.
    if (m_framesSinceLoop++ == 0)
        QTimer::singleShot(0, this, [this] { m_framesSinceLoop = 0; });
    auto *frame = new TFrKezelorekordF(listArea);
    // Out of view until the list is laid out: a frame is made complete
    // when it is first painted, and the new frames would all be painted at
    // the top of the list otherwise.
    frame->setGeometry(0, listArea->height(), 200, frame->height());
    const QString name = QStringLiteral("Frmppnl") + QString::number(m_frameCounter++);
    frame->setObjectName(name);
    // New frames stack under the earlier ones, above the banner. The list
    // is laid out once the event loop runs again, not at every frame shown
    // (which would place all earlier frames once per add).
    // The banner, while it is in the list, is its last item.
    const LayoutPause pause(listLayout);
    const int last = listLayout->count() - 1;
    const bool bannerLast = last >= 0 && listLayout->itemAt(last)->widget() == Image1;
    listLayout->insertWidget(bannerLast ? last : listLayout->count(), frame);
    m_frames << frame;
    m_frameByName.insert(name, frame);
    connect(frame, &TFrKezelorekordF::removeRequested, this, [this, frame] { removeItem(frame); });
    connect(frame, &TFrKezelorekordF::convertRequested, this, [this, frame] { requestItem(frame); });
    connect(frame, &TFrKezelorekordF::compareRequested, this, &TFrmVelantrix_f::compareRequested);
    // A volume bar moved other than by the rebuild: the next rebuild sets them all.
    connect(frame, &TFrKezelorekordF::volumeChanged, this, [this] {
        if (!m_settingVolumes)
            m_volumeOfAll.reset();
    });
    List->add(name, record.VideoPath);
    frame->showItem(*List->item(name));
    frame->Settings = &settings();
    frame->setDetails(record.VideoName, record.VideoPath, record.SizeText);
    frame->setCaptions(captions);
    frame->show();
    return frame;
}

void TFrmVelantrix_f::RecountItems()
{
    // The panel ends with the number of visible frames, or stays empty.
    const int count = List->size();
    setStatusPanel(0, count == 0 ? QString()
                                 : LangText(QStringLiteral("BetoltottElemekSzama"))
                                       + QStringLiteral(": ") + QString::number(count));
}

void TFrmVelantrix_f::OnDownloaderConverted(const QString &path)
{
    const QString file = trimmedOfControls(path);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        AddFileToList(file);
}

QList<TFrKezelorekordF *> TFrmVelantrix_f::itemFrames() const
{
    QList<TFrKezelorekordF *> frames;
    for (const auto &f : m_frames)
        if (f)
            frames << f.data();
    return frames;
}

void TFrmVelantrix_f::parkBanner()
{
    listLayout->removeWidget(Image1);
    Image1->setParent(PnAlso);
    PnAlso->layout()->addWidget(Image1);
}

void TFrmVelantrix_f::restoreBanner()
{
    if (Image1->parentWidget() == listArea)
        return;
    PnAlso->layout()->removeWidget(Image1);
    Image1->setParent(listArea);
    listLayout->addWidget(Image1, 1);
    Image1->show();
}

void TFrmVelantrix_f::ToolButton1Click()
{
    const QStringList chosen =
        dialogs().openFiles(this, QString(), qtFileFilter(kImportFilter), true);
    AddFilesToList(listableFiles(chosen));
}

void TFrmVelantrix_f::ToolButton7Click()
{
    // Last to first, removed items included; the banner stays. A frame that
    // a running job still holds is only hidden now and freed when released.
    const QList<TFrKezelorekordF *> frames = itemFrames();
    m_pendingAdds.clear(); // a running import adds no more
    m_frames.clear();
    m_frameByName.clear();
    m_framesWithVolume = 0;
    List->clear();
    const LayoutPause pause(listLayout);
    // Every item but the banner leaves the layout, from the end (taking an
    // item by widget would search the layout once for each frame).
    for (int i = listLayout->count() - 1; i >= 0; --i) {
        if (listLayout->itemAt(i)->widget() != Image1)
            delete listLayout->takeAt(i);
    }
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        (*it)->discard();
    // The list area shrinks to the view now, not after a paint: the banner
    // fills what is left, and a picture scaled to the height of thousands
    // of frames would take hundreds of megabytes for one paint.
    if (listArea->isVisible())
        listArea->resize(ScrollBox1->viewport()->size());
    RecountItems();
}

void TFrmVelantrix_f::ToolButton12Click() { emit downloaderRequested(); }

void TFrmVelantrix_f::removeItem(TFrKezelorekordF *frame)
{
    frame->ToolButton2Click(); // a hidden item keeps no preview playing
    frame->hide();
    List->remove(frame->objectName());
    RecountItems();
}

void TFrmVelantrix_f::requestItem(TFrKezelorekordF *frame)
{
    // A refusal's message box runs its own loop while the button's click
    // is still on the stack: a clear meanwhile must not free the frame.
    // The pass itself holds the frame it converts.
    const TFrKezelorekordF::BusyHold hold(frame);
    startPass(Engine->convertItem(frame->objectName()));
}
