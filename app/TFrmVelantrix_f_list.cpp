// The conversion list: adding, removing, clearing items and the hand-over
// from the downloader.
#include "app/TFrmVelantrix_f.h"

#include "common/DialogService.h"
#include "common/TextTrim.h"
#include "core/FileDropFilter.h"
#include "core/TFrKezelorekordF.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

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

// Keeps a layout from arranging its widgets until the scope ends; the
// layout request it has posted arranges them then, once.
class LayoutPause
{
public:
    explicit LayoutPause(QLayout *layout) : m_layout(layout), m_was(layout->isEnabled())
    {
        m_layout->setEnabled(false);
    }
    ~LayoutPause()
    {
        m_layout->setEnabled(m_was);
        m_layout->invalidate();
    }

private:
    QLayout *m_layout;
    bool m_was;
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
    ListabaPakol(videoDetailsFor(path));
    RecountItems();
    BuildCommandTemplates();
}

void TFrmVelantrix_f::AddFilesToList(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Nothing is shown between the single adds, so the captions are read,
    // the items counted and the templates built once for the whole batch.
    const QStringList captions = itemFrameCaptions();
    // Frames made while the list is hidden are shown, polished and laid out
    // together when it shows again, instead of one by one. A list not on
    // screen yet (window not shown) is left alone: hiding it would keep it
    // hidden when the window shows.
    const bool hideWhileAdding = listArea->isVisible();
    if (hideWhileAdding)
        listArea->hide();
    for (const QString &path : paths)
        makeItemFrame(videoDetailsFor(path), captions);
    if (hideWhileAdding)
        listArea->show();
    RecountItems();
    BuildCommandTemplates();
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
    auto *frame = new TFrKezelorekordF(listArea);
    frame->resize(200, frame->height());
    const QString name = QStringLiteral("Frmppnl") + QString::number(m_frameCounter++);
    frame->setObjectName(name);
    // New frames stack under the earlier ones, above the banner. The list
    // is laid out once the event loop runs again, not at every frame shown
    // (which would place all earlier frames once per add).
    const LayoutPause pause(listLayout);
    const int bannerAt = listLayout->indexOf(Image1);
    listLayout->insertWidget(bannerAt >= 0 ? bannerAt : listLayout->count(), frame);
    m_frames << frame;
    m_frameByName.insert(name, frame);
    connect(frame, &TFrKezelorekordF::removeRequested, this, [this, frame] { removeItem(frame); });
    connect(frame, &TFrKezelorekordF::convertRequested, this, [this, frame] { requestItem(frame); });
    connect(frame, &TFrKezelorekordF::compareRequested, this, &TFrmVelantrix_f::compareRequested);
    auto *row = new QTreeWidgetItem(frame->ListView1);
    row->setText(1, record.VideoName);
    row->setText(2, record.VideoPath);
    row->setText(3, record.SizeText);
    List->add(name, record.VideoPath);
    frame->showItem(*List->item(name));
    frame->Settings = &settings();
    frame->BtDelRecord->setText(captions.value(0));
    frame->BtKonvertal->setText(captions.value(1));
    frame->BtOsszehasonlit->setText(captions.value(2));
    for (int c = 1; c <= 3; ++c)
        frame->ListView1->headerItem()->setText(c, captions.value(2 + c));
    frame->fitColumns();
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
    m_frames.clear();
    m_frameByName.clear();
    List->clear();
    const LayoutPause pause(listLayout);
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        listLayout->removeWidget(*it);
        (*it)->discard();
    }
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
