#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// A folder or setting file of the downloader that could not be made, read or
// written; the message carries the system's reason.
class DefParamsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The downloader's own settings and folder layout, apart from the
// converter's settings store:
//
//   work folder      <local app data>/VevoRurArodOzururirad/  (made on every read)
//   thumbnails       <work folder>tmp/                          (made on every read)
//   settings         <work folder>Configs/<key>                (made by SaveParam)
//   output folder    chosen by the user; Audio/, AudioVideo/, Video/ made inside
//
// Each setting is a small UTF-8 text file named like its key, each line
// followed by CR LF; reads are trimmed and a missing file reads as "". A
// setting that cannot be read (a folder in its place, no permission) counts
// as missing and is reported once; a write goes through writeFileSafely, so
// a failed one leaves the earlier file as it was.
// Folders are made one level at a time, so an output folder that does not
// exist fails at its first sub-folder instead of being made.
class TDefParams
{
public:
    // The user's folders; tests pass their own (both with or without '/').
    TDefParams();
    TDefParams(const QString &localAppDataRoot, const QString &documentsRoot);

    // The work folder, with a trailing '/'; it exists afterwards. Throws
    // DefParamsError when the work folder cannot be made; a thumbnail folder
    // that cannot be made is reported instead (the settings still work) and
    // ThumbnailDir() throws.
    QString LocalAppDataPath();
    QString GetLocalAppDataPath() { return LocalAppDataPath(); }
    // The thumbnail folder "<work folder>tmp/"; throws DefParamsError when it
    // cannot be made.
    QString ThumbnailDir();

    // "" for a missing setting, and for one that cannot be read (reported).
    QString GetParam(const QString &name);
    // Throws DefParamsError naming the file when it cannot be written.
    void SaveParam(const QString &name, const QString &value);

    // A file or folder of the settings that cannot be used: its path and the
    // system's reason. Each path is reported once per object.
    enum class Problem { UnreadableSetting, NoThumbnailFolder };
    using ProblemReport = std::function<void(Problem kind, const QString &path, const QString &reason)>;
    void setProblemReport(ProblemReport report) { m_report = std::move(report); }

    QString OutPutDir() const { return FOutputDir.trimmed(); }
    QString GetOutPutDir() const { return OutPutDir(); }
    // Stores the trimmed folder and makes its three sub-folders; throws at
    // the first that cannot be made (the folder is stored already).
    void SetOutPutDir(const QString &value);
    QString OutPutAudioDir() const { return subFolder(QStringLiteral("Audio")); }
    QString OutPutAudioVideoDir() const { return subFolder(QStringLiteral("AudioVideo")); }
    QString OutPutVideoDir() const { return subFolder(QStringLiteral("Video")); }

    // The settings folder "<work folder>Configs/" (not made by this call).
    QString ConfigsDir() const { return workDir() + QStringLiteral("Configs/"); }

    int FCurrentConvertType = 0; // kept for the settings' layout; nothing uses it

private:
    QString workDir() const;
    QString subFolder(const QString &name) const;
    void report(Problem kind, const QString &path, const QString &reason);

    QString m_localAppDataRoot;
    QString FLocalAppDataPath;
    QString FOutputDir;
    ProblemReport m_report;
    QSet<QString> m_reported;
};

// One folder made when missing (no parents); throws DefParamsError.
void makeFolderWhenMissing(const QString &path);
