#include "editor/ClipThumbnail.h"

#include "editor/EditorRules.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace ClipThumbnail {

namespace {

QFont captionFont()
{
    // 7 pt at 96 dpi, fixed in pixels so that every screen draws alike;
    // where Verdana is missing the font system substitutes a sans face.
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(9);
    return font;
}

// Black text on a white band as wide as the text, its top-left at (x, y).
void writeLine(QPainter &p, int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm(p.font());
    const QRect band(x, y, fm.horizontalAdvance(text), fm.height());
    p.fillRect(band, Qt::white);
    p.setPen(Qt::black);
    p.drawText(QPoint(x, y + fm.ascent()), text);
}

} // namespace

QImage cleanPicture(const QImage &still)
{
    QImage clean(kSize, kSize, QImage::Format_RGB32);
    clean.fill(QColor(0x80, 0x80, 0x80));
    if (!still.isNull()) {
        QPainter p(&clean);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, kSize, kSize), still);
    }
    return clean;
}

QImage draw(const TEditedElement &clip, bool withEffectLine)
{
    QImage picture = clip.Thumbnail.isNull() ? cleanPicture(QImage())
                                             : clip.Thumbnail.copy(0, 0, kSize, kSize);
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    p.setFont(captionFont());
    if (withEffectLine)
        writeLine(p, 3, 165, EditorRules::effectLine(clip));
    writeLine(p, 3, 1, clip.LengthCaption);
    writeLine(p, 3, 12, clip.IdCaption1);
    writeLine(p, 3, 24, clip.IdCaption2);
    writeLine(p, 3, 36, clip.IdCaption3);
    return picture;
}

} // namespace ClipThumbnail
