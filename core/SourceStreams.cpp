/*
 * Builds the ffprobe command line for one file and turns its JSON reply into a SourceStreams
 * record: the stream kinds come from each stream's codec_type and attached-picture flag, and the
 * length from the format section.
 */
#include "core/SourceStreams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QStringList probeArguments(const QString &file)
{
    QStringList a;
    a << QStringLiteral("-v") << QStringLiteral("error") << QStringLiteral("-print_format")
      << QStringLiteral("json") << QStringLiteral("-show_entries")
      << QStringLiteral("format=duration:stream=codec_type:stream_disposition=attached_pic")
      << QStringLiteral("-i") << file;
    return a;
}

SourceStreams parseProbe(const QString &json)
{
    SourceStreams s;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Unparsable output leaves known false and every other field at its default.
    if (!doc.isObject())
        return s;
    s.known = true;
    const QJsonObject root = doc.object();
    for (const QJsonValue &v : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = v.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        // A missing disposition or flag reads as 0, so the stream is then not a cover.
        const bool cover = stream.value(QStringLiteral("disposition"))
                               .toObject()
                               .value(QStringLiteral("attached_pic"))
                               .toInt()
                           == 1;
        if (type == QLatin1String("video") && !cover)
            s.video = true;
        else if (type == QLatin1String("audio"))
            s.audio = true;
    }
    bool ok = false;
    const double length =
        root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(&ok);
    if (ok && length >= 0)
        s.seconds = length;
    return s;
}
