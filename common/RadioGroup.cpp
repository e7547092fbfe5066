/*
 * Lays out radio buttons in a grid, each identified in a QButtonGroup by its row number, and turns
 * the group's toggles into one clicked() per change of choice; both size hints are widened by
 * groupTitleWidth, which asks the current style where it puts the title label.
 */
#include "common/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

int groupTitleWidth(const QGroupBox *group)
{
    if (group->title().isEmpty())
        return 0;
    QStyleOptionGroupBox opt;
    opt.initFrom(group);
    opt.text = group->title();
    opt.textAlignment = group->alignment();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // A wide, tall box lets the style place the label at its full length, so the group's real size
    // does not cut the width that is read back.
    opt.rect = QRect(0, 0, 4000, 200);
    const QRect label =
        group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
    // The label's right edge plus the same room it has on its left: a label from x 8 to 87 gives
    // 88 + 8 = 96.
    return label.right() + 1 + qMax(0, label.left());
}

QSize RadioGroup::sizeHint() const
{
    QSize hint = QGroupBox::sizeHint();
    hint.setWidth(qMax(hint.width(), groupTitleWidth(this)));
    return hint;
}

QSize RadioGroup::minimumSizeHint() const
{
    QSize hint = QGroupBox::minimumSizeHint();
    hint.setWidth(qMax(hint.width(), groupTitleWidth(this)));
    return hint;
}

RadioGroup::RadioGroup(const QString &objectName, int columns, QWidget *parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_columns(columns)
{
    setObjectName(objectName);
    new QGridLayout(this);
    // idToggled fires for the button that goes off and for the one that goes on; only the latter
    // emits, so one change gives one clicked(), and a cleared choice gives none.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            emit clicked();
    });
}

void RadioGroup::setItems(const QStringList &items)
{
    auto *grid = static_cast<QGridLayout *>(layout());
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QStringLiteral("_") + QString::number(i));
        m_group->addButton(b, i);
        // Buttons fill the grid row by row: with 2 columns, item 3 goes to row 1, column 1.
        grid->addWidget(b, i / m_columns, i % m_columns);
    }
}

void RadioGroup::setItemText(int row, const QString &text)
{
    if (QAbstractButton *b = m_group->button(row))
        b->setText(text);
}

QString RadioGroup::itemText(int row) const
{
    QAbstractButton *b = m_group->button(row);
    return b ? b->text() : QString();
}

int RadioGroup::count() const { return int(m_group->buttons().size()); }

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int row)
{
    if (row == itemIndex())
        return;
    if (QAbstractButton *b = m_group->button(row)) {
        b->setChecked(true);
    } else if (QAbstractButton *cur = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted just
        // long enough to clear the choice, as for -1 or any row without a button.
        m_group->setExclusive(false);
        cur->setChecked(false);
        m_group->setExclusive(true);
    }
}
