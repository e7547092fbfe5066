#pragma once
#include <QString>
#include <QStringList>

// The rules of a DVD rip that know nothing of windows: the language codes,
// mencoder's argument list for one title, the output names and the checks
// made before a run.

// The 141 two-letter language codes of the audio and subtitle lists, in the
// lists' own order (not sorted: UI stands between UZ and VO).
const QStringList &ripLanguageCodes();
// The subtitle list's first entry: rip without subtitles.
inline QString ripNoSubtitle() { return QStringLiteral("none"); }

// The code mencoder gets for a list entry: lower case, "none" becomes "-1".
QString ripLanguageArgument(const QString &entry);

// mencoder's arguments for title `title`: one list item per token of the
// template, each value exactly one item, whatever blanks or quotes it holds.
QStringList ripArguments(int title, const QString &source, const QString &audioCode,
                         const QString &subtitleCode, const QString &outputPath);

// folder + "/" + prefix + title + ".avi"
QString ripOutputPath(const QString &folder, const QString &prefix, int title);

// A prefix that holds "/" would write outside the output folder.
bool ripPrefixAllowed(const QString &prefix);

// Why `folder` cannot take the ripped titles; empty when it can.
QString ripFolderProblem(const QString &folder);
