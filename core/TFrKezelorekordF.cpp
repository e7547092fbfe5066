#include "core/TFrKezelorekordF.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
int g_busyStep = 0; // one busy-indicator step shared by every frame
}

TFrKezelorekordF::TFrKezelorekordF(QWidget *parent) : QFrame(parent)
{
    buildFrame();
}

TFrKezelorekordF::~TFrKezelorekordF() = default;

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
    ListView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ListView1->setColumnHidden(0, true);
    log = new QPlainTextEdit(details);
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setMaximumHeight(52);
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
    ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #c0102a; }"));
    buttons->addWidget(BtDelRecord);
    buttons->addWidget(BtKonvertal);
    buttons->addWidget(BtOsszehasonlit);
    buttons->addWidget(ProgressBar1);
    row->addLayout(buttons);

    auto *video = new QVBoxLayout;
    PanelVideoDisplay = new QWidget(this);
    PanelVideoDisplay->setObjectName(QStringLiteral("PanelVideoDisplay"));
    PanelVideoDisplay->setMinimumSize(120, 68);
    PanelVideoDisplay->setStyleSheet(QStringLiteral("background: black;"));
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

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBarPreview"));
    bar->setIconSize(QSize(12, 12));
    auto makeButton = [&](QToolButton *&b, const char *name, const QString &caption) {
        b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        bar->addWidget(b);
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
    bar->addWidget(TrackBar1);
    video->addWidget(bar);
    row->addLayout(video);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFrKezelorekordF::Timer1Timer);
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
