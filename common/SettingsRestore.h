#pragma once
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Puts stored values back into a window's controls. Each window lists its
// controls in a table and restores them in that order when it is made.
struct RestoreEntry
{
    enum Kind {
        ListRow,  // QComboBox: the row is chosen silently, no handler runs
        RadioRow, // RadioGroup: a changed row fires clicked()
        Checked,  // QAbstractButton check box: a changed state fires toggled()
        Text,     // QLineEdit: a changed text fires textChanged()
        Position, // QAbstractSlider: a changed position fires valueChanged()
    };
    QString key;
    QWidget *control = nullptr;
    Kind kind = Text;
    std::function<void()> after = {}; // fix-up that runs right after this step
};

using SettingReader = std::function<QString(const QString &key)>;

// Restores the entries in order. A row or position that is not a whole
// number counts as missing (row 0, position 0); a row outside the list falls
// back to row 0. A check mark is set for "-1" (any whole number but 0) and
// cleared otherwise.
void restoreControls(const SettingReader &read, const QList<RestoreEntry> &entries);
