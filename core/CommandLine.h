#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// Turns a command template into an argument list, once: blanks and tabs
// separate arguments, double quotes group (and are removed). A token that is
// exactly a placeholder such as "<input_file>" is replaced by the given
// arguments (none, one or several); a placeholder inside a longer token is
// replaced by its arguments joined with blanks, within that one argument.
// So a path given for a placeholder is always exactly one argument, whatever
// blanks, quotes, "$", ";" or leading "-" it holds.
QStringList splitCommandTemplate(const QString &commandTemplate,
                                 const QHash<QString, QStringList> &placeholders = {});

// The argument list in the text form of the templates, for log lines only:
// arguments with blanks or quotes are shown in double quotes.
QString joinForLog(const QString &program, const QStringList &args);
