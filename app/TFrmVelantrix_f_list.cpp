// The conversion list: adding, removing, clearing items and the hand-over
// from the downloader.
#include "app/TFrmVelantrix_f.h"

#include "core/TFrKezelorekordF.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

void TFrmVelantrix_f::setupListHandlers() {}

void TFrmVelantrix_f::AddFileToList(const QString &path)
{
    ListabaPakol(videoDetailsFor(path));
    RecountItems();
    BuildCommandTemplates();
}

TFrKezelorekordF *TFrmVelantrix_f::ListabaPakol(const TVideoReszletek &record)
{
    auto *frame = new TFrKezelorekordF(listArea);
    frame->setObjectName(QStringLiteral("Frmppnl") + QString::number(m_frameCounter++));
    // New frames stack under the earlier ones, above the banner.
    const int bannerAt = listLayout->indexOf(Image1);
    listLayout->insertWidget(bannerAt >= 0 ? bannerAt : listLayout->count(), frame);
    m_frames << frame;
    connect(frame->BtDelRecord, &QPushButton::clicked, this, &TFrmVelantrix_f::PanelClick);
    connect(frame->BtKonvertal, &QPushButton::clicked, this, &TFrmVelantrix_f::PanelClick);
    auto *row = new QTreeWidgetItem(frame->ListView1);
    row->setText(1, record.VideoName);
    row->setText(2, record.VideoPath);
    row->setText(3, record.SizeText);
    frame->SourcePath = record.VideoPath;
    frame->BtDelRecord->setText(LangText(QStringLiteral("FrKezelorekordF->BtDelRecord->Caption")));
    frame->BtKonvertal->setText(LangText(QStringLiteral("FrKezelorekordF->BtKonvertal->Caption")));
    frame->BtOsszehasonlit->setText(
        LangText(QStringLiteral("FrKezelorekordF->BtOsszehasonlit->Caption")));
    for (int c = 1; c <= 3; ++c)
        frame->ListView1->headerItem()->setText(
            c, LangText(QStringLiteral("FrKezelorekordF->ListView1->Columns->Items[%1]->Caption").arg(c)));
    frame->show();
    return frame;
}

void TFrmVelantrix_f::RecountItems()
{
    setStatusPanel(0, QString());
    int count = 0;
    for (TFrKezelorekordF *frame : itemFrames()) {
        if (frame->isHidden())
            continue;
        ++count;
        setStatusPanel(0, LangText(QStringLiteral("BetoltottElemekSzama")) + QStringLiteral(": ")
                              + QString::number(count));
    }
}

void TFrmVelantrix_f::OnDownloaderConverted(const QString &) {}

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

void TFrmVelantrix_f::ToolButton1Click() {}
void TFrmVelantrix_f::ToolButton7Click() {}
void TFrmVelantrix_f::ToolButton12Click() {}
void TFrmVelantrix_f::PanelClick() {}
