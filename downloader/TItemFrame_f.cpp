#include "downloader/TItemFrame_f.h"

#include "downloader/TListRecord.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

TItemFrame_f::TItemFrame_f(QWidget *parent) : QFrame(parent)
{
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::StyledPanel);
    // An opaque frame is one rectangle to the area that holds it: Qt then
    // works out what covers what without going into every frame's children.
    setAutoFillBackground(true);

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
    LbTitle->installEventFilter(this); // the title is fitted to the label's room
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
    // As wide as its captions need, never narrower than the usual 79.
    right->setMinimumWidth(kRightPanelWidth);
    right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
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
    // The frame keeps its own copy of the title: a resize may fit it again
    // after the engine and its records are gone.
    m_title = record ? record->title : QString();
    // The whole title as the tooltip, shown as plain text.
    setToolTip(!m_title.isEmpty() ? QStringLiteral("<p>") + m_title.toHtmlEscaped() + QStringLiteral("</p>")
                                  : QString());
    showTitle();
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

bool TItemFrame_f::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LbTitle && event->type() == QEvent::Resize)
        showTitle();
    return QFrame::eventFilter(watched, event);
}

void TItemFrame_f::showTitle()
{
    const QFontMetrics metrics = LbTitle->fontMetrics();
    const QRect room = LbTitle->contentsRect().adjusted(LbTitle->margin(), LbTitle->margin(), -LbTitle->margin(),
                                                        -LbTitle->margin());
    const int lines = std::max(1, room.height() / metrics.lineSpacing());
    LbTitle->setText(fitTitle(m_title, LbTitle->font(), room.width(), lines));
}

namespace {

// The lines of `text` laid out in `width` with `wrap`.
QStringList wrappedLines(const QString &text, const QFont &font, int width, QTextOption::WrapMode wrap, bool *fits)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    QStringList lines;
    *fits = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.naturalTextWidth() > width)
            *fits = false;
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QString TItemFrame_f::fitTitle(const QString &title, const QFont &font, int width, int maxLines)
{
    if (title.isEmpty() || width <= 0)
        return title;
    bool fits = false;
    const QStringList atBlanks = wrappedLines(title, font, width, QTextOption::WordWrap, &fits);
    if (fits && atBlanks.size() <= maxLines)
        return title; // the label's own wrapping shows it whole
    QStringList lines = wrappedLines(title, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere, &fits);
    if (lines.size() > maxLines) {
        const QString rest = QStringList(lines.mid(maxLines - 1)).join(QString());
        lines = lines.mid(0, maxLines - 1);
        lines << QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
    }
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(u'\n');
}
