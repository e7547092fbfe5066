#pragma once
#include "downloader/TExeCuter.h"
#include "downloader/TListRecord.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>
#include <qcoro/qcorotask.h>

class EncoderJob;
class HttpClient;
class TDefParams;

// The log sink: a text and a number (the engine always sends 10).
using TEvent = std::function<void(const QString &AIdent, int AValue)>;

// The downloader's engine: lists the videos behind a video or playlist
// address with yt-dlp (ids first, then one metadata run per id), keeps one
// record per video (the collection only grows), fetches the thumbnails and
// downloads and converts single records. Every step goes to the log event.
//
// Long operations are coroutines; the window keeps the engine alive until
// the outermost one has returned. Passes over the collection go by index and
// re-read its size, since a listing started during another appends to it.
// Every child program and request of the engine is its child: they end
// with it, and stopAllJobs() ends them when the window closes.
class TListProcessor : public QObject
{
    Q_OBJECT
public:
    explicit TListProcessor(QObject *parent = nullptr);
    ~TListProcessor() override;

    static constexpr int kLogValue = 10;
    static constexpr int kHttpTimeoutMs = 6000;
    static constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;
    static constexpr int kMaxErrorBodyChars = 300;
    static constexpr int kMaxIdChars = 20; // lines this long or longer are no ids
    // A title is kept to this many characters when read: ample for a frame,
    // and a megabyte title cannot freeze a paint.
    static constexpr int kMaxTitleChars = 500;
    static constexpr int kMaxFileNameBytes = 255; // what the file systems allow
    static const char *const kUserAgent;

    TEvent LocLogEvent;
    void LogProcEvent(const QString &AIdent, int AValue);
    // The text of a lang.ini key for the lines the engine adds (the window
    // gives its host's LangText); without it the English text is used.
    std::function<QString(const QString &key)> LangText;
    // The text of a lang.ini key through LangText, else the given English text.
    QString langLine(const QString &key, const QString &english) const;

    // Ends every child program and request of the engine and starts no new
    // one: the window is closing. The running operations return soon after.
    void stopAllJobs();

    TDefParams *DefParams() const { return FDefParams; }
    TDefParams *GetDefParams() const { return FDefParams; }
    void SetDefParams(TDefParams *params) { FDefParams = params; }

    QString EntryPoint() const { return FEntryPointUrl; }
    int AVCollectorItemsCount();
    int GetAVCollectorCount() { return AVCollectorItemsCount(); }
    // Throws std::out_of_range for an index outside the collection.
    TListRecord *AVCollectorGetItem(int value) const;

    // Lists the videos of the address and fetches the thumbnails of every
    // record; all outcomes go to the log.
    QCoro::Task<> GetEntryPoint(QString EntryPointUrl);

    // GET of an http or https address into the file `dst`. An HTTP error
    // status is logged and leaves `dst` alone; any other failure throws
    // std::runtime_error.
    QCoro::Task<> DownloadFile(QString src, QString dst);

    // Download and conversion of one record (their own source file).
    QCoro::Task<TListRecord *> SetOneMediaItem(TListRecord *ListRecord, QObject *Progress);
    QCoro::Task<bool> ConvertMediaFile(TListRecord *ListRecord, QObject *Progress);

    // The text after the last "/" ("" when it ends with "/").
    static QString ExtractUrl(const QString &url);
    // A title as it is kept: at most kMaxTitleChars characters, no
    // character cut in two.
    static QString keptTitle(const QString &title);

    // The watch-page address of an id: prefix + percent-encoded id.
    QString watchAddress(const QString &id) const;
    QString WatchAddressPrefix = QStringLiteral("https://www.youtube.com/watch?v=");

    // The yt-dlp argument lists (the address goes last, after "--").
    static QStringList idsArguments(const QString &address);
    static QStringList metadataArguments(const QString &watchPage);
    // The program the engine runs for listings and downloads.
    static QString ytDlpProgram() { return QStringLiteral("yt-dlp"); }

    // The thumbnail file of a record inside `tmpDir`, or "" when its pieces
    // leave nothing safe. Its name stays within kMaxFileNameBytes and ends in
    // the picture's extension (an address's query is no part of it).
    static QString thumbnailPath(const QString &tmpDir, const QString &thumbnailFileName,
                                 const QString &id);
    // A file-name piece: no '/', NUL or control characters, no leading '.',
    // at most `maxBytes` bytes of UTF-8.
    static QString safeNamePiece(const QString &piece, int maxBytes = 100);
    // One log line of an error page: controls become blanks, at most 300 characters.
    static QString oneLine(const QString &text, int maxChars = kMaxErrorBodyChars);

    // A runner for one run, in the work folder, with the engine's job factory.
    std::unique_ptr<TExeCuter> makeRunner();
    // The staged output run of one conversion, made the same way.
    std::unique_ptr<EncoderJob> makeEncoder();
    void setJobFactory(JobFactory factory) { m_jobFactory = std::move(factory); }

    // The line logged when yt-dlp cannot be started.
    QString missingYtDlpLine(const QString &reason) const;
    // The line logged when a run's output passed what is parsed.
    QString outputTooLongLine(const QString &program) const;

    QObject *FStatusbar = nullptr; // the progress control of the latest download

private:
    // `stop` turns true when the program's close asks the listing to end.
    QCoro::Task<> listIds(QString address, const bool *stop);
    QCoro::Task<> fetchThumbnails(const bool *stop);
    // The folder the engine's programs run in: the work folder.
    QString workFolder();
    // A job for one run: the factory's or a plain one, the engine's child,
    // in the work folder.
    ProcessJob *newJob();

    QString FEntryPointUrl;
    int FAVCollectorCount = 0;
    std::vector<std::unique_ptr<TListRecord>> AVCollector;
    TDefParams *FDefParams = nullptr;
    JobFactory m_jobFactory;
    std::unique_ptr<HttpClient> m_http; // thumbnails
    bool m_stopped = false;
};
