#pragma once
#include <QString>
#include <QStringList>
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
// followed by CR LF; reads are trimmed and a missing file reads as "".
// Folders are made one level at a time, so an output folder that does not
// exist fails at its first sub-folder instead of being made.
class TDefParams
{
public:
    // The user's folders; tests pass their own (both with or without '/').
    TDefParams();
    TDefParams(const QString &localAppDataRoot, const QString &documentsRoot);

    // The work folder, with a trailing '/'; the work and thumbnail folders
    // exist afterwards. Throws DefParamsError when one cannot be made.
    QString LocalAppDataPath();
    QString GetLocalAppDataPath() { return LocalAppDataPath(); }
    // The thumbnail folder "<work folder>tmp/" (made by LocalAppDataPath).
    QString ThumbnailDir();

    QString GetParam(const QString &name);
    void SaveParam(const QString &name, const QString &value);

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

    QString m_localAppDataRoot;
    QString FLocalAppDataPath;
    QString FOutputDir;
};

// One folder made when missing (no parents); throws DefParamsError.
void makeFolderWhenMissing(const QString &path);
