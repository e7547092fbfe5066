#include "common/OutputFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

QString temporaryOutputPath(const QString &outputPath)
{
    const QFileInfo out(outputPath);
    const QString suffix = out.suffix();
    const QString stem = suffix.isEmpty() ? out.fileName() : out.completeBaseName();
    return out.absolutePath() + QStringLiteral("/.") + stem + QStringLiteral(".converting")
           + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
}

QString freeBaseName(const QString &base, const QString &extension)
{
    if (!QFileInfo::exists(base + extension))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n);
        if (!QFileInfo::exists(candidate + extension))
            return candidate;
    }
}

QString unusedFileName(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return freeBaseName(path, QString());
    const QString extension = QLatin1Char('.') + suffix;
    return freeBaseName(path.chopped(extension.size()), extension) + extension;
}

bool outputPrefixAllowed(const QString &prefix) { return !prefix.contains(QLatin1Char('/')); }

namespace {

const QStringList &writeFailureMarkers()
{
    // ffmpeg: "Error closing file out.avi: No space left on device",
    // "Error writing trailer of out.mp4: ..."; mencoder: "Error writing file"
    // and the system's own words for a full or read-only disk.
    static const QStringList markers = {
        QStringLiteral("No space left on device"), QStringLiteral("Error closing file"),
        QStringLiteral("Error writing trailer"),   QStringLiteral("Error writing file"),
        QStringLiteral("Disk quota exceeded"),     QStringLiteral("Read-only file system"),
        QStringLiteral("File too large"),
    };
    return markers;
}

} // namespace

bool reportsWriteFailure(QStringView output)
{
    for (const QString &marker : writeFailureMarkers())
        if (output.contains(marker))
            return true;
    return false;
}

qsizetype writeFailureMarkerLength()
{
    qsizetype longest = 0;
    for (const QString &marker : writeFailureMarkers())
        longest = std::max(longest, marker.size());
    return longest;
}

namespace {

// Lines that tell how far a run got or that it ends, not why it failed.
bool isProgressOrSummary(const QString &line)
{
    static const QRegularExpression summary(QStringLiteral("^video:\\S+ audio:"));
    return line.startsWith(QLatin1String("frame=")) || line.startsWith(QLatin1String("size="))
           || line == QLatin1String("Conversion failed!") || line.startsWith(QLatin1String("Exiting..."))
           || line.contains(QLatin1String("Last message repeated")) || line.contains(QLatin1String("] Qavg:"))
           || summary.match(line).hasMatch();
}

} // namespace

QString toolFailureLine(QStringView output)
{
    QString chosen, lastWriteFailure;
    for (QStringView raw : output.split(u'\n')) {
        // A progress line rewritten with carriage returns, in its last state.
        QStringView last;
        for (QStringView state : raw.split(u'\r'))
            if (!state.trimmed().isEmpty())
                last = state;
        const QString line = last.trimmed().toString();
        if (line.isEmpty() || isProgressOrSummary(line))
            continue;
        chosen = line;
        if (reportsWriteFailure(line))
            lastWriteFailure = line;
    }
    if (!lastWriteFailure.isEmpty())
        chosen = lastWriteFailure;
    static const QRegularExpression context(QStringLiteral("^\\[[^\\]]* @ 0x[0-9a-fA-F]+\\]\\s*"));
    return chosen.remove(context);
}

namespace {

// One RIFF chunk's header: its four-character code and where its data lies.
struct AviChunk
{
    QByteArray id;
    qint64 start = 0; // of the header
    quint32 size = 0; // of the data, without the pad byte
    qint64 data() const { return start + 8; }
    qint64 end() const { return data() + size; }
};

QByteArray bytesAt(QIODevice &avi, qint64 at, qint64 count)
{
    if (!avi.seek(at))
        return QByteArray();
    return avi.read(count);
}

quint32 littleEndian32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The chunks from `from` to `to`: false when one reaches past `to` or a
// header is cut off. A chunk of odd size is followed by a pad byte, which
// the last one may lack.
bool chunksIn(QIODevice &avi, qint64 from, qint64 to, QList<AviChunk> &chunks)
{
    for (qint64 at = from; at < to;) {
        const QByteArray head = bytesAt(avi, at, 8);
        if (head.size() != 8 || at + 8 > to)
            return false;
        const AviChunk chunk{head.left(4), at, littleEndian32(head, 4)};
        if (chunk.end() > to)
            return false;
        chunks << chunk;
        at = chunk.end() + (chunk.size & 1);
    }
    return true;
}

// The list type of a "RIFF" or "LIST" chunk.
QByteArray listType(QIODevice &avi, const AviChunk &chunk)
{
    return chunk.size >= 4 ? bytesAt(avi, chunk.data(), 4) : QByteArray();
}

bool hasChunk(const QList<AviChunk> &chunks, const QByteArray &id)
{
    for (const AviChunk &c : chunks)
        if (c.id == id)
            return true;
    return false;
}

// The first "LIST" of `type` among `chunks`.
const AviChunk *findList(QIODevice &avi, const QList<AviChunk> &chunks, const QByteArray &type)
{
    for (const AviChunk &c : chunks)
        if (c.id == "LIST" && listType(avi, c) == type)
            return &c;
    return nullptr;
}

// The index chunks an OpenDML super index ("indx") names: how many, all
// lying whole inside the file of `length` bytes; -1 when one does not.
int superIndexEntries(QIODevice &avi, const AviChunk &indx, qint64 length)
{
    // wLongsPerEntry, bIndexSubType, bIndexType, nEntriesInUse, dwChunkId,
    // three reserved longs; then per entry qwOffset, dwSize, dwDuration.
    const QByteArray head = bytesAt(avi, indx.data(), 24);
    if (indx.size < 24 || head.size() != 24)
        return -1;
    const quint16 longsPerEntry = qFromLittleEndian<quint16>(head.constData());
    const quint8 indexType = quint8(head.at(3));
    const quint32 entries = littleEndian32(head, 4);
    if (indexType != 0 || longsPerEntry != 4 || 24 + qint64(entries) * 16 > indx.size)
        return -1; // not an index of indexes, or more entries than it holds
    const QByteArray table = bytesAt(avi, indx.data() + 24, qint64(entries) * 16);
    if (table.size() != qint64(entries) * 16)
        return -1;
    for (quint32 i = 0; i < entries; ++i) {
        const qint64 offset = qFromLittleEndian<qint64>(table.constData() + i * 16);
        const quint32 size = littleEndian32(table, int(i * 16 + 8));
        if (offset < 0 || size < 8 || offset + size > length)
            return -1;
        const QByteArray ix = bytesAt(avi, offset, 8);
        if (ix.size() != 8 || !ix.startsWith("ix") || offset + 8 + littleEndian32(ix, 4) > length)
            return -1;
    }
    return int(entries);
}

} // namespace

bool aviWhole(QIODevice &avi)
{
    const qint64 length = avi.size();
    // The RIFF chunks fill the file: "AVI " first, then "AVIX" extensions.
    QList<AviChunk> riffs;
    if (length < 12 || !chunksIn(avi, 0, length, riffs))
        return false;
    for (qsizetype i = 0; i < riffs.size(); ++i)
        if (riffs.at(i).id != "RIFF" || listType(avi, riffs.at(i)) != (i == 0 ? "AVI " : "AVIX"))
            return false;
    for (qsizetype i = 1; i < riffs.size(); ++i) {
        QList<AviChunk> extension;
        if (!chunksIn(avi, riffs.at(i).data() + 4, riffs.at(i).end(), extension))
            return false;
    }

    QList<AviChunk> top;
    if (!chunksIn(avi, riffs.first().data() + 4, riffs.first().end(), top))
        return false;
    const AviChunk *hdrl = findList(avi, top, "hdrl");
    QList<AviChunk> header;
    if (!hdrl || !chunksIn(avi, hdrl->data() + 4, hdrl->end(), header) || !hasChunk(header, "avih")
        || !findList(avi, top, "movi"))
        return false;

    // The streams' super indexes, where there are any, must be whole too.
    int indexChunks = 0;
    for (const AviChunk &c : header) {
        if (c.id != "LIST" || listType(avi, c) != "strl")
            continue;
        QList<AviChunk> stream;
        if (!chunksIn(avi, c.data() + 4, c.end(), stream))
            return false;
        for (const AviChunk &s : stream) {
            if (s.id != "indx")
                continue;
            const int entries = superIndexEntries(avi, s, length);
            if (entries < 0)
                return false;
            indexChunks += entries;
        }
    }
    return hasChunk(top, "idx1") || indexChunks > 0;
}

bool aviFileWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && aviWhole(file);
}
