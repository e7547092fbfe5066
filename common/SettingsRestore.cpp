/*
 * Puts stored values back into a list of controls in order, each by its kind, with row 0 as the
 * fallback for any unusable row; nothing is written back, and line edits go through
 * restoreLineEditText.
 */
#include "common/SettingsRestore.h"

#include "common/RadioGroup.h"
#include "common/SettingsBinding.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

int wholeNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int rowWithin(const QString &text, int count)
{
    const int row = wholeNumber(text, 0);
    // With 3 rows, "5", "-1" or "x" all give row 0.
    return (row >= 0 && row < count) ? row : 0;
}

void restoreOne(const QString &value, const RestoreEntry &e)
{
    switch (e.kind) {
    case RestoreEntry::ListRow:
        if (auto *c = qobject_cast<QComboBox *>(e.control)) {
            const QSignalBlocker quiet(c);
            // An empty combo box gets no row; its signals are blocked meanwhile, so no handler
            // runs.
            c->setCurrentIndex(c->count() > 0 ? rowWithin(value, c->count()) : -1);
        }
        break;
    case RestoreEntry::RadioRow:
        if (auto *g = qobject_cast<RadioGroup *>(e.control))
            g->setItemIndex(g->count() > 0 ? rowWithin(value, g->count()) : -1);
        break;
    case RestoreEntry::Checked:
        if (auto *b = qobject_cast<QAbstractButton *>(e.control))
            b->setChecked(wholeNumber(value, 0) != 0);
        break;
    case RestoreEntry::Text:
        if (auto *l = qobject_cast<QLineEdit *>(e.control))
            restoreLineEditText(l, value);
        break;
    case RestoreEntry::Position:
        if (auto *s = qobject_cast<QAbstractSlider *>(e.control))
            s->setValue(wholeNumber(value, 0));
        break;
    }
}

} // namespace

void restoreControls(const SettingReader &read, const QList<RestoreEntry> &entries)
{
    for (const RestoreEntry &e : entries) {
        if (e.control)
            restoreOne(read(e.key), e);
        // The fix-up runs after this entry's restore, even for an entry without a control.
        if (e.after)
            e.after();
    }
}
