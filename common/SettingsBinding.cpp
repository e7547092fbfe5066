/*
 * Restores and stores a window's setting controls from one table of bindings: restoreBindings
 * reads each key and puts the value into its control by kind, then runs the binding's fix-up,
 * while storeBindings connects each storing control's change signal to a writer that saves
 * storedValue. A control whose type does not match its kind is left alone by both.
 */
#include "common/SettingsBinding.h"

#include "common/RadioGroup.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

int wholeNumber(const QString &text, int fallback)
{
    bool ok = false;
    // Spaces around the number are allowed: " 3 " gives 3, while "3a" or an empty text gives the
    // fallback.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int rowToShow(const SettingBinding &b, const QString &value, int count)
{
    // An empty list shows no row at all.
    if (count <= 0)
        return -1;
    if (b.rowFor)
        return b.rowFor(value, count);
    const int row = wholeNumber(value, b.defaultRow);
    // With 4 rows, "7" or "x" both give the default row, which is used as it stands.
    return (row >= 0 && row < count) ? row : b.defaultRow;
}

void restoreOne(const QString &value, const SettingBinding &b)
{
    switch (b.kind) {
    case SettingBinding::ListRow:
        if (auto *c = qobject_cast<QComboBox *>(b.control)) {
            // Blocking the combo box's signals keeps its change handlers from running while it is
            // restored.
            const QSignalBlocker quiet(c);
            c->setCurrentIndex(rowToShow(b, value, c->count()));
        }
        break;
    case SettingBinding::RadioRow:
        if (auto *g = qobject_cast<RadioGroup *>(b.control))
            g->setItemIndex(rowToShow(b, value, g->count()));
        break;
    case SettingBinding::Checked:
        if (auto *c = qobject_cast<QAbstractButton *>(b.control))
            c->setChecked(wholeNumber(value, 0) != 0);
        break;
    case SettingBinding::Text:
        if (auto *l = qobject_cast<QLineEdit *>(b.control))
            restoreLineEditText(l, value);
        break;
    case SettingBinding::Position:
        if (auto *s = qobject_cast<QAbstractSlider *>(b.control))
            s->setValue(wholeNumber(value, 0));
        break;
    }
}

} // namespace

void restoreLineEditText(QLineEdit *edit, const QString &text)
{
    // A 40000-character text raises a limit of 32767 to 40000 before it is set, so nothing is cut.
    if (text.size() > edit->maxLength())
        edit->setMaxLength(int(text.size()));
    edit->setText(text);
}

void restoreBindings(const SettingReader &read, const QList<SettingBinding> &table)
{
    for (const SettingBinding &b : table) {
        // The fix-up runs even for a binding without a control, after every earlier step of the
        // table.
        if (b.control)
            restoreOne(read(b.key), b);
        if (b.after)
            b.after();
    }
}

QString storedValue(const SettingBinding &b)
{
    switch (b.kind) {
    case SettingBinding::ListRow:
        if (auto *c = qobject_cast<QComboBox *>(b.control))
            return QString::number(c->currentIndex());
        break;
    case SettingBinding::RadioRow:
        if (auto *g = qobject_cast<RadioGroup *>(b.control))
            return QString::number(g->itemIndex());
        break;
    case SettingBinding::Checked:
        if (auto *c = qobject_cast<QAbstractButton *>(b.control))
            return c->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
        break;
    case SettingBinding::Text:
        if (auto *l = qobject_cast<QLineEdit *>(b.control))
            return l->text();
        break;
    case SettingBinding::Position:
        if (auto *s = qobject_cast<QAbstractSlider *>(b.control))
            return QString::number(s->value());
        break;
    }
    // Reached when the control is missing or is not of the type its kind needs.
    return {};
}

void storeBindings(QObject *context, const SettingWriter &write, const QList<SettingBinding> &table)
{
    for (const SettingBinding &b : table) {
        if (!b.store || !b.control)
            continue;
        // Copies of the writer and the binding are captured, so the table need not outlive the
        // connections, which end when context is destroyed.
        auto save = [write, b] { write(b.key, storedValue(b)); };
        switch (b.kind) {
        case SettingBinding::ListRow:
            if (auto *c = qobject_cast<QComboBox *>(b.control))
                QObject::connect(c, &QComboBox::activated, context, save);
            break;
        case SettingBinding::RadioRow:
            if (auto *g = qobject_cast<RadioGroup *>(b.control))
                QObject::connect(g, &RadioGroup::clicked, context, save);
            break;
        case SettingBinding::Checked:
            if (auto *c = qobject_cast<QAbstractButton *>(b.control))
                QObject::connect(c, &QAbstractButton::toggled, context, save);
            break;
        case SettingBinding::Text:
            if (auto *l = qobject_cast<QLineEdit *>(b.control))
                QObject::connect(l, &QLineEdit::textChanged, context, save);
            break;
        case SettingBinding::Position:
            if (auto *s = qobject_cast<QAbstractSlider *>(b.control))
                QObject::connect(s, &QAbstractSlider::valueChanged, context, save);
            break;
        }
    }
}
