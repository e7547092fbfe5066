#pragma once
// Checks that a window's texts show whole: lists their longest row, buttons
// and labels their caption, group boxes their title. Shared by the text-fit
// tests of every window.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QWidget>

// The widest row of a list, in the list's font.
inline QString widestRow(const QComboBox *c)
{
    QString widest;
    int most = -1;
    for (int row = 0; row < c->count(); ++row) {
        const int w = c->fontMetrics().horizontalAdvance(c->itemText(row));
        if (w > most) {
            most = w;
            widest = c->itemText(row);
        }
    }
    return widest;
}

// The room a closed list has for the text of its row.
inline int textRoom(const QComboBox *c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.iconSize = c->iconSize();
    opt.currentText = c->currentText();
    opt.currentIcon = c->itemIcon(c->currentIndex());
    opt.subControls = QStyle::SC_All;
    // the label is drawn one pixel in from each side of the edit field
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 2;
}

// Whether a group box's title fits in its width.
inline bool groupTitleFits(const QGroupBox *g)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    return label.right() <= g->width() - 1;
}

// Every visible text under `root` (itself included) that does not show
// whole, one line each ("objectName: text"); empty when all fit. Labels
// that wrap or show a picture are left out, and so are lists that are
// editable (their text is the user's).
inline QStringList textsCutShort(QWidget *root)
{
    QStringList cut;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->isVisible())
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                        : w->objectName();
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (!b->text().isEmpty() && b->sizeHint().width() > b->width())
                cut << name + QStringLiteral(": ") + b->text();
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (!l->wordWrap() && l->pixmap().isNull() && !l->text().isEmpty() && l->textFormat() != Qt::RichText
                && l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
                cut << name + QStringLiteral(": ") + l->text();
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            const QString row = widestRow(c);
            if (!c->isEditable() && c->fontMetrics().horizontalAdvance(row) > textRoom(c))
                cut << name + QStringLiteral(": ") + row;
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (!g->title().isEmpty() && !groupTitleFits(g))
                cut << name + QStringLiteral(": ") + g->title();
        }
    }
    return cut;
}
