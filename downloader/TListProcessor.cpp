/*
 * Lists the videos behind an address by running yt-dlp twice over: one run prints the ids, then
 * one run per id prints four JSON lines of metadata, and each usable answer becomes a record
 * appended to AVCollector. GetEntryPoint drives the whole listing, first listIds and then
 * fetchThumbnails, which downloads each record's picture through the shared HttpClient into a name
 * built by thumbnailPath. Every coroutine holds a QPointer to the engine and returns once it is
 * gone, and each also checks m_stopped, which stopAllJobs sets. Runs and requests are children of
 * the engine, so its destructor and stopAllJobs reach all of them.
 */
#include "downloader/TListProcessor.h"

#include "common/HttpClient.h"
#include "common/JobRegistry.h"
#include "common/SafeFileWrite.h"
#include "downloader/DownloadNames.h"
#include "downloader/TDefParams.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

// Sent as the User-Agent header of every thumbnail request, since the constructor hands it to the
// HttpClient.
const char *const TListProcessor::kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/39.0.2171.71 Safari/537.36";

namespace {

// One JSON string line of yt-dlp's "-O %(field)j" output; null reads as "".
bool decodeJsonLine(const QString &line, QString &value)
{
    // Qt 6.4 refuses a bare string as a document; an array of one is fine.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + line.trimmed().toUtf8() + "]");
    // The line is wrapped in brackets, so `"abc"` becomes `["abc"]` and decodes to abc, while a
    // line such as `1,2` gives two elements and is refused.
    if (!doc.isArray() || doc.array().size() != 1)
        return false;
    const QJsonValue v = doc.array().at(0);
    // A null value, which yt-dlp prints for a missing field, counts as a decoded empty string
    // rather than a failure.
    if (v.isNull()) {
        value.clear();
        return true;
    }
    if (!v.isString())
        return false;
    value = v.toString();
    return true;
}

// The text is stored as UTF-8 by toStdString, and each catch reads it back with QString::fromUtf8.
std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

} // namespace

TListProcessor::TListProcessor(QObject *parent)
    : QObject(parent), m_http(std::make_unique<HttpClient>())
{
    m_http->setUserAgent(QString::fromLatin1(kUserAgent));
    m_http->setCookiesKept(false);
    m_http->setTimeoutOnSilence(true);
    // The handler logs only when the received count is an exact multiple of 100, so most progress
    // calls write nothing.
    m_http->setProgressHandler([this](qint64 received) {
        if (received % 100 == 0)
            LogProcEvent(QStringLiteral("Downloaded ") + QString::number(received), kLogValue);
    });
}

TListProcessor::~TListProcessor()
{
    // Every job first (child programs, conversion runs, requests), while the
    // records their handlers use still exist.
    m_http.reset();
    // A copy of the child list is taken first, because deleting a child removes it from the live
    // list that children() returns.
    const QObjectList jobs = children();
    qDeleteAll(jobs);
}

void TListProcessor::stopAllJobs()
{
    // The flag is set before anything is stopped, so a coroutine that resumes from a stopped run
    // sees it and starts no further run or request.
    m_stopped = true;
    // findChildren searches recursively by default, so jobs made by runners and encoders are
    // reached as long as they hang below the engine.
    for (ProcessJob *job : findChildren<ProcessJob *>())
        job->stop();
    m_http->abortAll();
}

QString TListProcessor::outputTooLongLine(const QString &program) const
{
    return langLine(QStringLiteral("DownloaderOutputTooLong"),
                    QStringLiteral("ERROR: the output of %1 passed %2 characters; the run was stopped and its "
                                   "answer is not used."))
        .arg(program)
        .arg(kParsedOutputCap);
}

QString TListProcessor::langLine(const QString &key, const QString &english) const
{
    return LangText ? LangText(key) : english;
}

void TListProcessor::LogProcEvent(const QString &AIdent, int AValue)
{
    if (LocLogEvent)
        LocLogEvent(AIdent, AValue);
}

int TListProcessor::AVCollectorItemsCount()
{
    // The count is cached in FAVCollectorCount on every call, and fetchThumbnails calls this on
    // each pass of its loop to pick up appended records.
    FAVCollectorCount = int(AVCollector.size());
    return FAVCollectorCount;
}

TListRecord *TListProcessor::AVCollectorGetItem(int value) const
{
    if (value < 0 || value >= int(AVCollector.size()))
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(value).toStdString());
    return AVCollector[size_t(value)].get();
}

QString TListProcessor::ExtractUrl(const QString &url)
{
    // For "a/b/c.jpg" this gives "c.jpg"; a text with no slash is returned whole.
    const qsizetype slash = url.lastIndexOf(u'/');
    return slash < 0 ? url : url.mid(slash + 1);
}

QString TListProcessor::keptTitle(const QString &title)
{
    if (title.size() <= kMaxTitleChars)
        return title;
    // If index 499 holds the first half of a surrogate pair, taking 500 units would split the
    // character, so only 499 are kept.
    const bool splitsPair = title.at(kMaxTitleChars - 1).isHighSurrogate();
    return title.left(splitsPair ? kMaxTitleChars - 1 : kMaxTitleChars);
}

QString TListProcessor::watchAddress(const QString &id) const
{
    // Percent-encoding the trimmed id keeps characters such as '&' or '#' from adding parts to the
    // address, for example "a&b" becomes "a%26b".
    return WatchAddressPrefix + QString::fromLatin1(QUrl::toPercentEncoding(id.trimmed()));
}

QStringList TListProcessor::idsArguments(const QString &address)
{
    QStringList args;
    // The "--" marks the end of the options, so an address that begins with '-' is read as an
    // address and not as an option.
    args << QStringLiteral("--ignore-config") << QStringLiteral("-f") << QStringLiteral("best")
         << QStringLiteral("--no-warnings") << QStringLiteral("--ignore-errors")
         << QStringLiteral("--newline") << QStringLiteral("--get-id") << QStringLiteral("--simulate")
         << QStringLiteral("--skip-download") << QStringLiteral("--") << address;
    return args;
}

QStringList TListProcessor::metadataArguments(const QString &watchPage)
{
    // One JSON string per line, in this order: title, media address,
    // thumbnail address ("" when there is none), file name.
    QStringList args;
    args << QStringLiteral("--ignore-config") << QStringLiteral("-f") << QStringLiteral("best")
         << QStringLiteral("--no-warnings") << QStringLiteral("--ignore-errors")
         << QStringLiteral("--newline") << QStringLiteral("--simulate")
         << QStringLiteral("--skip-download") << QStringLiteral("-O") << QStringLiteral("%(title)j")
         << QStringLiteral("-O") << QStringLiteral("%(url)j") << QStringLiteral("-O")
         << QStringLiteral("%(thumbnail|)j") << QStringLiteral("-O") << QStringLiteral("%(filename)j")
         << QStringLiteral("--") << watchPage;
    return args;
}

QString TListProcessor::missingYtDlpLine(const QString &reason) const
{
    return langLine(QStringLiteral("DownloaderNoYtDlp"),
                    QStringLiteral("ERROR: yt-dlp cannot be started (%1): install the Debian package yt-dlp."))
        .arg(reason);
}

QString TListProcessor::workFolder()
{
    // Without settings the folder is empty, and the runs then get an empty working directory.
    return FDefParams ? FDefParams->LocalAppDataPath() : QString();
}

ProcessJob *TListProcessor::newJob()
{
    // The child belongs to the engine, as every child of the downloader does,
    // so a close's stopAllJobs() and the engine's end reach it.
    ProcessJob *job = m_jobFactory ? m_jobFactory(this) : new ProcessJob(TExeCuter::kReadSize, this);
    job->setWorkingDirectory(workFolder());
    return job;
}

std::unique_ptr<TExeCuter> TListProcessor::makeRunner()
{
    return std::make_unique<TExeCuter>(workFolder(), m_jobFactory, this);
}

QString TListProcessor::safeNamePiece(const QString &piece, int maxBytes)
{
    qsizetype start = 0; // no leading dots
    // Skipping leading dots keeps a piece from naming "." or "..", or a hidden file; "..a/b"
    // becomes "a_b".
    while (start < piece.size() && piece.at(start) == u'.')
        ++start;
    QString out;
    out.reserve(piece.size() - start);
    for (qsizetype i = start; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        const char16_t u = c.unicode();
        out += (u == u'/' || u < 0x20 || u == 0x7f || c.category() == QChar::Other_Control) ? QChar(u'_')
                                                                                            : c;
    }
    return cutToUtf8Bytes(out, maxBytes);
}

QString TListProcessor::thumbnailPath(const QString &tmpDir, const QString &thumbnailFileName,
                                      const QString &id)
{
    // The picture's own name: the address's query and fragment are no part of it.
    QString name = ExtractUrl(thumbnailFileName);
    // The query and fragment are cut first, so "pic.jpg?x=1" becomes "pic.jpg" and the extension
    // test below sees ".jpg".
    const qsizetype query = name.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        name.truncate(query);
    // The extension holds only ASCII letters and digits, so its character count below equals its
    // byte count.
    static const QRegularExpression extension(QStringLiteral(R"(\.[A-Za-z0-9]{1,10}$)"));
    const QRegularExpressionMatch ext = extension.match(name);
    const QString x = ext.hasMatch() ? ext.captured(0) : QString();
    // N + "-" + id + N + X within the file system's 255 bytes.
    const QString safeId = safeNamePiece(id);
    // The name holds n twice, one '-', the id and the extension, so twice n must fit in what is
    // left. With a six-byte id and ".jpg", room is (255 - 1 - 6 - 4) / 2 = 122, and n is capped at
    // 100 bytes.
    const qsizetype room = (kMaxFileNameBytes - 1 - safeId.toUtf8().size() - x.size()) / 2;
    const QString n = safeNamePiece(name, int(std::min<qsizetype>(100, room)));
    // An empty name piece, as left by a name that was empty or all dots, yields no path at all.
    if (n.isEmpty())
        return QString();
    const QString dir = tmpDir.endsWith(u'/') ? tmpDir : tmpDir + u'/';
    const QString path = dir + n + u'-' + safeId + n + x;
    // Whatever the pieces held, the file lies directly in the thumbnail folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir + u'x').absolutePath())
        return QString();
    return path;
}

QString TListProcessor::oneLine(const QString &text, int maxChars)
{
    QString out;
    for (const QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
                   ? QChar(u' ')
                   : c;
    // simplified() merges runs of blanks and trims both ends, so "a\n\nb " becomes "a b" before
    // the length cut.
    out = out.simplified();
    if (out.size() > maxChars)
        out.truncate(maxChars);
    return out;
}

QCoro::Task<> TListProcessor::GetEntryPoint(QString EntryPointUrl)
{
    // The guard tells, after every await, whether the engine was destroyed while the coroutine was
    // suspended.
    QPointer<TListProcessor> self(this);
    FEntryPointUrl = EntryPointUrl;
    // The test is case-insensitive and looks only at the first four characters.
    if (EntryPointUrl.left(4).toLower() != QLatin1String("http")) {
        LogProcEvent(QStringLiteral("ERROR: Not valid ulrl: ") + EntryPointUrl, kLogValue);
        co_return;
    }
    if (m_stopped)
        co_return;
    // The listing is one job to the program's close: a stop ends it before
    // its next run or picture, and the close waits for it.
    QObject listingJob;
    // The registration lives in the coroutine frame until the listing ends, and its stop callback
    // only sets this flag, which listIds and fetchThumbnails read through the pointer.
    bool stopAsked = false;
    const JobRegistration registration(&listingJob, [&stopAsked] { stopAsked = true; });
    try {
        co_await listIds(EntryPointUrl, &stopAsked);
        if (!self || stopAsked || m_stopped)
            co_return;
        // Thumbnails are fetched only after the whole listing, for every record in the collection,
        // including those of earlier listings.
        co_await fetchThumbnails(&stopAsked);
    } catch (const std::exception &e) {
        // Exceptions from either step end the whole entry point here, such as fetchThumbnails
        // finding no thumbnail folder.
        if (self)
            LogProcEvent(QStringLiteral("ERROR in entry point: ") + QString::fromUtf8(e.what()),
                         kLogValue);
    }
}

QCoro::Task<> TListProcessor::listIds(QString address, const bool *stop)
{
    QPointer<TListProcessor> self(this);
    const QString program = ytDlpProgram();
    QStringList ids;
    {
        const QStringList args = idsArguments(address);
        LogProcEvent(QStringLiteral("Please wait, entering the realm of miracles: ") + program + u' '
                         + args.join(u' '),
                     kLogValue);
        const std::unique_ptr<TExeCuter> runner = makeRunner();
        // With this set, output past the parsed limit stops the run, and overflowed() then reports
        // it.
        runner->setStopWhenOverflowed(true);
        const TArg onBlock = [this, self](const QString &b) {
            if (self)
                LogProcEvent(QStringLiteral("dl proc:: ") + b, kLogValue);
        };
        const ProcessOutcome end = co_await runner->ExecuteApp(program, args, onBlock);
        if (!self)
            co_return;
        // A program that cannot be started ends the whole listing, since no later run could start
        // either.
        if (!end.started) {
            LogProcEvent(missingYtDlpLine(end.errorString), kLogValue);
            co_return;
        }
        if (runner->overflowed()) {
            LogProcEvent(outputTooLongLine(program), kLogValue);
            co_return;
        }
        // Only non-empty lines shorter than kMaxIdChars are taken as ids; they are kept untrimmed
        // and trimmed later by watchAddress and for the record's id.
        for (const QString &line : runner->lines())
            if (line.size() < kMaxIdChars && !line.trimmed().isEmpty())
                ids << line;
    }

    for (const QString &idLine : std::as_const(ids)) {
        // The stop is checked before each metadata run, so a stop asked during a run ends the
        // listing once that run returns.
        if (*stop || m_stopped)
            co_return;
        const QString page = watchAddress(idLine);
        const QStringList args = metadataArguments(page);
        LogProcEvent(idLine + QStringLiteral(" metadata downloading ") + program + u' ' + args.join(u' '),
                     kLogValue);
        const std::unique_ptr<TExeCuter> runner = makeRunner();
        runner->setStopWhenOverflowed(true);
        const TArg onBlock = [this, self](const QString &b) {
            if (self)
                LogProcEvent(QStringLiteral("Get ids: ") + b, kLogValue);
        };
        const ProcessOutcome end = co_await runner->ExecuteApp(program, args, onBlock);
        if (!self || m_stopped)
            co_return;
        if (!end.started) {
            LogProcEvent(missingYtDlpLine(end.errorString), kLogValue);
            co_return;
        }
        if (runner->overflowed()) {
            // This video is skipped; the listing goes on with the next id.
            LogProcEvent(outputTooLongLine(program), kLogValue);
            continue;
        }
        // Four JSON lines: title, media address, thumbnail address, file name.
        QStringList fields;
        const QStringList lines = runner->lines();
        for (const QString &line : lines) {
            QString value;
            // Only the first four lines that decode as JSON strings or null are taken, in the
            // order of metadataArguments; other output lines are passed over.
            if (fields.size() < 4 && decodeJsonLine(line, value))
                fields << value;
        }
        if (fields.size() < 4) {
            // This video is skipped; the listing goes on with the next id.
            QString reason;
            for (const QString &line : lines)
                if (!line.trimmed().isEmpty()) {
                    // The first non-empty output line, usually yt-dlp's own error text, becomes
                    // the logged reason.
                    reason = line;
                    break;
                }
            if (reason.isEmpty())
                reason = QStringLiteral("no metadata");
            LogProcEvent(QStringLiteral("ERROR in entry point: ") + idLine.trimmed() + QStringLiteral(": ")
                             + oneLine(reason),
                         kLogValue);
            continue;
        }
        auto record = std::make_unique<TListRecord>();
        record->DeletedItem = false;
        record->webpage_url = page;
        record->title = keptTitle(fields[0]);
        record->url = fields[1];
        record->thumbnail = fields[2];
        record->DownloadedLocalFileName = fields[3];
        record->id = idLine.trimmed();
        // The picture's name is the text after the last slash of its address; thumbnailPath later
        // strips its query.
        record->thumbnailFileName = ExtractUrl(record->thumbnail);
        record->ListedItem = false;
        LogProcEvent(QStringLiteral("Stored in AVCollector:") + idLine, kLogValue);
        AVCollector.push_back(std::move(record));
    }
}

QCoro::Task<> TListProcessor::fetchThumbnails(const bool *stop)
{
    QPointer<TListProcessor> self(this);
    // By index, re-reading the size: a nested listing may append meanwhile.
    for (int i = 0; self && !*stop && !m_stopped && i < AVCollectorItemsCount(); ++i) {
        TListRecord *record = AVCollectorGetItem(i);
        if (record->thumbnail.trimmed().isEmpty())
            continue;
        const QString tmp = FDefParams ? FDefParams->ThumbnailDir() : QString();
        if (tmp.isEmpty())
            throw failure(QStringLiteral("no work folder for the thumbnails"));
        const QString path = thumbnailPath(tmp, record->thumbnailFileName, record->id);
        if (path.isEmpty()) {
            LogProcEvent(QStringLiteral("ERROR in entry point: no usable file name for the thumbnail ")
                             + oneLine(record->thumbnail),
                         kLogValue);
            continue;
        }
        // The path is stored before the download, so it is set even when the fetch below fails.
        record->thumbnailLocalPath = path;
        try {
            co_await DownloadFile(record->thumbnail, path);
        } catch (const std::exception &e) {
            // One line for this picture; the others are still fetched.
            if (self)
                LogProcEvent(QStringLiteral("ERROR in entry point: ") + QString::fromUtf8(e.what()),
                             kLogValue);
        }
    }
}

QCoro::Task<> TListProcessor::DownloadFile(QString src, QString dst)
{
    QPointer<TListProcessor> self(this);
    // Blanks and other characters that an address may not hold are
    // percent-encoded; scheme, host and delimiters stay.
    const QUrl url(src.trimmed(), QUrl::TolerantMode);
    // TolerantMode accepts blanks and similar characters, and FullyEncoded prints them
    // percent-encoded for the log and error texts.
    const QString encoded = url.toString(QUrl::FullyEncoded);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw failure(QStringLiteral("Not an http or https address: ") + oneLine(src));

    // The address is checked before the stop flag, so a bad address still throws after a stop.
    if (m_stopped)
        co_return;
    LogProcEvent(QStringLiteral("Start download: ") + encoded, kLogValue);
    HttpClient *http = m_http.get();
    const HttpResult answer = co_await http->get(url, kHttpTimeoutMs, kMaxDownloadBytes);
    if (!self)
        co_return;

    // The size limit is checked before the status, so an oversized error page also throws.
    if (answer.tooLarge)
        throw failure(QStringLiteral("The answer of %1 is larger than %2 bytes")
                          .arg(encoded)
                          .arg(kMaxDownloadBytes));
    if (answer.status >= 400) {
        // The server answered with an error page: logged, the file stays as it was.
        LogProcEvent(QStringLiteral("ERROR EIdHTTPProtocolException: ")
                         + oneLine(QString::fromUtf8(answer.body.left(kMaxErrorBodyChars * 4))),
                     kLogValue);
    } else if (!answer.ok) {
        throw failure(answer.error);
    } else {
        // writeFileSafely returns an empty text on success and the reason otherwise.
        const QString reason = writeFileSafely(dst, answer.body);
        if (!reason.isEmpty())
            throw failure(QStringLiteral("Cannot create file \"%1\". %2").arg(dst, reason));
    }
    LogProcEvent(QStringLiteral("Downloaded: ") + encoded, kLogValue);
}
