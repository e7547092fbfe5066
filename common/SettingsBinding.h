#pragma once
#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QObject;
class QWidget;

// One table per window ties each setting control to its key, so the key is
// spelled once: the same table restores the controls when the window is
// made and stores each change the moment it happens.
//
//   kinds and their stored form       restore                  store on
//   ListRow  QComboBox  "row"          silently, no handler     activated (user changes)
//   RadioRow RadioGroup "row"          fires clicked()          clicked
//   Checked  check box  "-1" / "0"     fires toggled()          toggled
//   Text     QLineEdit  text           fires textChanged()      textChanged
//   Position slider     "position"     fires valueChanged()     valueChanged
//
// A row or position that is no whole number counts as missing, and a row
// outside the list takes the binding's default row. A check mark is set
// for any whole number but 0.
struct SettingBinding
{
    enum Kind { ListRow, RadioRow, Checked, Text, Position };
    QString key;
    QWidget *control = nullptr;
    Kind kind = Text;
    int defaultRow = 0;               // ListRow/RadioRow: missing, not a number or outside the list
    std::function<void()> after = {}; // fix-up that runs right after this step of the restore
    bool store = true;                // false: restored only; the window stores it itself
    // Optional: maps the stored text to the row to show (count = rows of the
    // control); replaces the default-row rule for this binding.
    std::function<int(const QString &stored, int count)> rowFor = {};
};

using SettingReader = std::function<QString(const QString &key)>;
using SettingWriter = std::function<void(const QString &key, const QString &value)>;

// Restores the bindings in table order. Restoring writes nothing back by
// itself (a handler that a restore fires may still store its own key).
void restoreBindings(const SettingReader &read, const QList<SettingBinding> &table);

// Connects each storing binding's change signal to `write`, with `context`
// as the connections' receiver.
void storeBindings(QObject *context, const SettingWriter &write, const QList<SettingBinding> &table);

// The text a control's current value is stored as ("-1"/"0", row, text, position).
QString storedValue(const SettingBinding &binding);

// Puts a stored text into a line edit whole. A text longer than the edit's
// length limit (32767 by default) raises the limit, so that the restore
// neither cuts the text nor lets its change handler store it cut.
void restoreLineEditText(QLineEdit *edit, const QString &text);
