#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The program's looks, switchable while it runs: "Ruby Graphite" (its own
// dark graphite look with ruby accents) and "Windows" (Qt's own style).
namespace Styles {

QStringList names();

// Applies the look to the whole application. Returns false, leaving the look
// as it was, when the name is unknown or its parts cannot be loaded.
bool applyStyle(const QString &name);

// The look applied last; empty before the first applyStyle().
QString current();

// "Ruby Graphite" is a palette on Qt's Fusion style for every window, and a
// style sheet for the window chrome that `decorate` names (menu, tool bar,
// settings, status bar). The sheet is kept off the list of items: a sheet
// makes every widget below it far slower to create and heavier, and the list
// may hold thousands of item widgets.
void decorate(QWidget *area);
QString styleSheet(); // the current look's sheet; empty for "Windows"

} // namespace Styles
