#pragma once
// Shared pieces of the downloader tests: user folders in a temporary folder
// and a stand-in yt-dlp script in the program folder.
#include "downloader/TDefParams.h"
#include "support/OwnNetwork.h"
#include "support/LogicSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// Local app data and documents of a made-up user, inside one temporary folder.
struct UserFolders
{
    QTemporaryDir dir;
    QString data() const { return dir.path() + QStringLiteral("/data/"); }
    QString documents() const { return dir.path() + QStringLiteral("/docs/"); }
    QString work() const { return data() + QStringLiteral("VevoRurArodOzururirad/"); }
    std::unique_ptr<TDefParams> params() const { return std::make_unique<TDefParams>(data(), documents()); }
};

// A yt-dlp stand-in written into the program folder (found before the real
// one). It appends its arguments to args.log (one per line, runs ended by
// "----"), prints ids.txt for an ids run and, for a metadata run of an
// address ending in <seg> (after the last '/' or '='), prints meta-<seg>.txt
// or four JSON lines made from <seg>. A file sleep-<seg> makes it sleep that
// many seconds first.
inline void writeFakeYtDlp(const TempProgramDir &prog)
{
    const QByteArray script = R"SH(#!/bin/sh
dir="$(dirname "$0")"
{ for a in "$@"; do printf '%s\n' "$a"; done; echo '----'; } >> "$dir/args.log"
last=""; for a in "$@"; do last="$a"; done
seg="${last##*/}"; seg="${seg##*=}"
if [ -f "$dir/sleep-$seg" ]; then sleep "$(cat "$dir/sleep-$seg")"; fi
case " $* " in *" --get-id "*) cat "$dir/ids.txt"; exit 0;; esac
if [ -f "$dir/meta-$seg.txt" ]; then cat "$dir/meta-$seg.txt"; exit 0; fi
printf '"Title %s"\n"http://media.invalid/%s.mp4"\n""\n"Title %s [%s].mp4"\n' "$seg" "$seg" "$seg" "$seg"
)SH";
    prog.writeProgram(QStringLiteral("yt-dlp"), script);
}

// The runs the stand-in recorded: each run's arguments.
inline QList<QStringList> fakeRuns(const TempProgramDir &prog)
{
    QFile f(prog.file(QStringLiteral("args.log")));
    QList<QStringList> runs;
    if (!f.open(QIODevice::ReadOnly))
        return runs;
    QStringList current;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line == "----") {
            runs << current;
            current.clear();
        } else if (!line.isEmpty()) {
            current << QString::fromUtf8(line);
        }
    }
    return runs;
}

