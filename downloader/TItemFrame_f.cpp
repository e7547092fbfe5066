#include "downloader/TItemFrame_f.h"

#include "downloader/TListRecord.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TItemFrame_f::TItemFrame_f(QWidget *parent) : QFrame(parent)
{
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::StyledPanel);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(kPictureWidth, kPictureHeight);
    Image1->setScaledContents(true); // stretched
    row->addWidget(Image1);

    auto *middle = new QVBoxLayout;
    GroupTitle = new QGroupBox(QStringLiteral("Title"), this);
    GroupTitle->setObjectName(QStringLiteral("GroupTitle"));
    auto *titleLayout = new QVBoxLayout(GroupTitle);
    titleLayout->setContentsMargins(4, 2, 4, 2);
    LbTitle = new QLabel(GroupTitle);
    LbTitle->setObjectName(QStringLiteral("LbTitle"));
    LbTitle->setWordWrap(true);
    LbTitle->setTextFormat(Qt::PlainText); // titles come from the web
    titleLayout->addWidget(LbTitle);
    middle->addWidget(GroupTitle, 1);
    auto *statusPanel = new QFrame(this);
    statusPanel->setObjectName(QStringLiteral("PanelStatus"));
    auto *statusLayout = new QHBoxLayout(statusPanel);
    statusLayout->setContentsMargins(2, 0, 2, 0);
    FrameStatus = new QLabel(statusPanel);
    FrameStatus->setObjectName(QStringLiteral("FrameStatus"));
    FrameStatus->setTextFormat(Qt::PlainText);
    statusLayout->addWidget(FrameStatus);
    middle->addWidget(statusPanel);
    row->addLayout(middle, 1);

    auto *right = new QFrame(this);
    right->setObjectName(QStringLiteral("PanelRight"));
    right->setFixedWidth(79);
    auto *buttons = new QVBoxLayout(right);
    buttons->setContentsMargins(0, 0, 0, 0);
    BtDownload = new QPushButton(QStringLiteral("Download"), right);
    BtDownload->setObjectName(QStringLiteral("BtDownload"));
    chDownload = new QCheckBox(QStringLiteral(" Download"), right);
    chDownload->setObjectName(QStringLiteral("chDownload"));
    BtDelete = new QPushButton(QStringLiteral("Delet item"), right);
    BtDelete->setObjectName(QStringLiteral("BtDelete"));
    buttons->addWidget(BtDownload);
    buttons->addWidget(chDownload);
    buttons->addStretch(1);
    buttons->addWidget(BtDelete);
    row->addWidget(right);
}

void TItemFrame_f::SetListRecord(TListRecord *record)
{
    FListRecord = record;
    LbTitle->setText(record ? record->title : QString());
    m_hasPicture = false;
    if (record && !record->thumbnailLocalPath.isEmpty()) {
        // Decoded straight at the shown size: a full picture would hold
        // megabytes per frame.
        QImageReader reader(record->thumbnailLocalPath);
        reader.setScaledSize(QSize(kPictureWidth, kPictureHeight));
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            Image1->setPixmap(QPixmap::fromImage(picture));
            m_hasPicture = true;
        }
    }
    if (!m_hasPicture) {
        QPixmap placeholder(kPictureWidth, kPictureHeight);
        placeholder.fill(Qt::darkGray);
        Image1->setPixmap(placeholder);
    }
}
