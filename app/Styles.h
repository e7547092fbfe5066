#pragma once
#include <QString>
#include <QStringList>

// The program's looks, switchable while it runs: "Ruby Graphite" (its own
// dark graphite look with ruby accents) and "Windows" (Qt's own style).
namespace Styles {

QStringList names();

// Applies the look to the whole application. Returns false, leaving the look
// as it was, when the name is unknown or its parts cannot be loaded.
bool applyStyle(const QString &name);

// The look applied last; empty before the first applyStyle().
QString current();

} // namespace Styles
