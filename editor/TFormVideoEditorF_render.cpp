// The editor window's output side: the render, picture videos, the sound
// track, the interrupt button and the help page.
#include "editor/TFormVideoEditorF.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/HandlerTask.h"
#include "common/Named.h"
#include "common/RadioGroup.h"
#include "core/MainHost.h"
#include "editor/EditorJobs.h"
#include "editor/EditorRender.h"
#include "editor/TFormEditorSetupF.h"
#include "platform/UrlOpener.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Picture extensions for the Add image dialog; ToolButton25Click passes the list twice, joined by
// '|', to qtFileFilter.
const QString kPictureFilter = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.png");

// Makes a named tool button that shows only its caption; the caller still places it in a toolbar
// or layout.
QToolButton *textButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = named<QToolButton>(name, parent);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// Builds the output controls and wires them to RenderJobs. Every handler in this file uses
// RenderJobs or widgets made here, and all of them are connected only at the end, after both
// exist.
void TFormVideoEditorF::setupRender()
{
    RenderJobs = new EditorJobs(m_host, this);
    RenderJobs->setObjectName(QStringLiteral("RenderJobs"));
    RenderJobs->dialogParent = this;

    // Picture videos, interrupt and help: on the top row, beside the source tools.
    auto *tools = named<QToolBar>("ToolBarRender", this);
    ToolButton25 = textButton(tools, "ToolButton25", QStringLiteral("Add image"));
    ToolButton19 = textButton(tools, "ToolButton19", QStringLiteral("Interrupt process "));
    ToolButton23 = textButton(tools, "ToolButton23", QStringLiteral("How to use"));
    tools->addWidget(ToolButton25);
    tools->addWidget(ToolButton19);
    tools->addWidget(ToolButton23);
    // The stretch after the toolbar keeps its buttons packed at the left of ToolRow.
    ToolRow->addWidget(tools);
    ToolRow->addStretch(1);

    // Along the bottom: the sound-track area, and right of it the memo with
    // "Start rendering " under it; the progress bar under both.
    auto *row = new QHBoxLayout;
    auto *sound = new QVBoxLayout;
    Label2 = named<QLabel>("Label2", QStringLiteral("Change sound track"), RenderArea);
    LabelNewSoundTrack = named<QLabel>("LabelNewSoundTrack", RenderArea);
    LabelNewSoundTrack->setWordWrap(true);
    LabelNewSoundTrack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    LabelNewSoundTrack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With the custom policy, a right click emits customContextMenuRequested, which opens
    // PopupMenu2 further down.
    LabelNewSoundTrack->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu2 = named<QMenu>("PopupMenu2", LabelNewSoundTrack);
    deletesoundtrack1 =
        named<QAction>("deletesoundtrack1", QStringLiteral("delete sound track"), PopupMenu2);
    PopupMenu2->addAction(deletesoundtrack1);
    Button1 = named<QPushButton>("Button1", QStringLiteral("Choose"), RenderArea);
    sound->addWidget(Label2);
    // Stretch factor 1 gives the path label the spare height, so Button1 stays at the foot of the
    // column.
    sound->addWidget(LabelNewSoundTrack, 1);
    sound->addWidget(Button1, 0, Qt::AlignLeft);
    // Stretch factors 1 here and 3 for the memo panel split the row's width one to three.
    row->addLayout(sound, 1);

    auto *panel = new QVBoxLayout;
    Memo1 = named<QPlainTextEdit>("Memo1", RenderArea);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: white; background: #404040; }"));
    // Room for four text lines plus 8 pixels: with a line spacing of 15 the memo is 68 pixels
    // tall.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 4 + 8);
    panel->addWidget(Memo1);
    SpeedButton1 = textButton(RenderArea, "SpeedButton1", QStringLiteral("Start rendering "));
    SpeedButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    panel->addWidget(SpeedButton1);
    row->addLayout(panel, 3);
    RenderLayout->addLayout(row);

    ProgressBar2 = named<QProgressBar>("ProgressBar2", RenderArea);
    // Progress is a percentage; progressChanged feeds setValue directly, and QProgressBar leaves
    // its value unchanged for numbers outside 0 to 100.
    ProgressBar2->setRange(0, 100);
    ProgressBar2->setValue(0);
    ProgressBar2->setTextVisible(false);
    ProgressBar2->setFixedHeight(6);
    ProgressBar2->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #20a020; }"));
    RenderLayout->addWidget(ProgressBar2);

    // What the jobs report.
    connect(RenderJobs, &EditorJobs::memoReplaced, this, [this](const QString &text, const QString &hint) {
        // The hint is set first, then the text replaces the whole memo; memoLineAdded below
        // appends one line instead.
        Memo1->setToolTip(hint);
        Memo1->setPlainText(text);
    });
    connect(RenderJobs, &EditorJobs::memoLineAdded, this,
            [this](const QString &line) { Memo1->appendPlainText(line); });
    connect(RenderJobs, &EditorJobs::progressChanged, ProgressBar2, &QProgressBar::setValue);
    // A finished picture video comes back as a path and joins the sources through AddSourceVideo,
    // wrapped in guarded under that name like every synchronous handler here.
    connect(RenderJobs, &EditorJobs::sourceVideoMade, this,
            [this](const QString &path) { guarded("AddSourceVideo", [&] { AddSourceVideo(path); }); });
    // One job at a time: render and picture videos wait for the running one.
    connect(RenderJobs, &EditorJobs::busyChanged, this, [this](bool busy) {
        // The interrupt button is not in this pair, so it stays usable while a job runs.
        SpeedButton1->setEnabled(!busy);
        ToolButton25->setEnabled(!busy);
    });

    // The jobs' handlers run on to their ends on their own; a job that ends
    // by a throw gives the busy flag (and so both buttons) back as it unwinds.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { startHandler(this, SpeedButton1Click()); });
    connect(ToolButton25, &QToolButton::clicked, this, [this] { startHandler(this, ToolButton25Click()); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded("Button1Click", [&] { Button1Click(); }); });
    connect(deletesoundtrack1, &QAction::triggered, this,
            [this] { guarded("deletesoundtrack1Click", [&] { deletesoundtrack1Click(); }); });
    // pos is in the label's coordinates, so it is mapped to the screen before the menu pops up.
    connect(LabelNewSoundTrack, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(LabelNewSoundTrack->mapToGlobal(pos)); });
    connect(ToolButton19, &QToolButton::clicked, this,
            [this] { guarded("ToolButton19Click", [&] { ToolButton19Click(); }); });
    connect(ToolButton23, &QToolButton::clicked, this,
            [this] { guarded("ToolButton23Click", [&] { ToolButton23Click(); }); });
}

QCoro::Task<> TFormVideoEditorF::SpeedButton1Click()
{
    // The setup's values are read when each pass starts; the clips are copied now.
    QPointer<TFormEditorSetupF> setup = m_setup;
    // Captures the QPointer by value: if the setup window is gone when a pass reads it, a default
    // RenderSetup comes back instead.
    const auto readSetup = [setup] {
        RenderSetup s;
        if (!setup)
            return s;
        s.frameSize = setup->CbSamplerEditor->currentText();
        s.fps = setup->EditorCbFps->currentText();
        s.bitrate = setup->Editorvbr->currentText();
        // processType is the radio group's item index, not a caption.
        s.processType = setup->RadioGroupProcessType->itemIndex();
        s.outputFolder = setup->EditOutPutLocation->text();
        s.sendToList = setup->EditorCheckBoxSendList->isChecked();
        return s;
    };
    QPointer<EditorJobs> jobs = RenderJobs;
    // clipsInOrder is evaluated before the await, so the clips go in timeline row order as they
    // stand at the click.
    co_await jobs->render(clipsInOrder(), readSetup);
}

void TFormVideoEditorF::Button1Click()
{
    // An empty list means the dialog returned no file.
    const QStringList names = OpenDialog1Files();
    // The stored path becomes whatever chosenSoundTrack makes of the names and the current path;
    // the label is rewritten only when names came back, so a cancelled dialog leaves it showing
    // the old text.
    RenderJobs->SoundTrackPath = EditorRender::chosenSoundTrack(names, RenderJobs->SoundTrackPath);
    if (!names.isEmpty())
        LabelNewSoundTrack->setText(RenderJobs->SoundTrackPath);
}

void TFormVideoEditorF::deletesoundtrack1Click()
{
    // Label and path are cleared together so they stay in step.
    LabelNewSoundTrack->clear();
    RenderJobs->SoundTrackPath.clear();
}

// Only hands the stop request to RenderJobs; the buttons are left to busyChanged.
void TFormVideoEditorF::ToolButton19Click() { RenderJobs->interrupt(); }

void TFormVideoEditorF::ToolButton23Click()
{
    // The page address is built from the WebServiceBase setting.
    const QString page = EditorRender::helpPage(m_host.ReadSetting(QStringLiteral("WebServiceBase")));
    if (page.isEmpty())
        return; // no web service: nothing to open
    // The page opens only when the question, made from its address, is answered yes.
    if (dialogs().question(this, EditorRender::helpQuestion(page)))
        UrlOpener::open(page);
}

QCoro::Task<> TFormVideoEditorF::ToolButton25Click()
{
    const QStringList pictures =
        dialogs().openFiles(this, QString(), qtFileFilter(kPictureFilter + QLatin1Char('|') + kPictureFilter), true);
    // No file picked, such as a cancelled dialog, starts no job.
    if (pictures.isEmpty())
        co_return;
    // As in SpeedButton1Click, a QPointer to RenderJobs is what the coroutine holds across the
    // await.
    QPointer<EditorJobs> jobs = RenderJobs;
    co_await jobs->addImages(pictures);
}
