/*
 * Lists capture devices by reading kernel text files. videoDevices walks the "videoN" entries
 * under sysRoot, reads each one's index and name files through firstLine, and pairs the name with
 * the node of the same name under devRoot. audioCaptureDevices parses a listing in the
 * /proc/asound/pcm format line by line and keeps the PCMs that have a capture field. An unreadable
 * folder or file gives an empty list, and a device without a name gets its id as its name.
 */
#include "platform/CaptureDevices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace CaptureDevices {

namespace {
// The file's first line, trimmed. It is empty when the file cannot be opened, so callers treat a
// missing file and an empty one alike.
QString firstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}
} // namespace

QList<Device> videoDevices(const QString &sysRoot, const QString &devRoot)
{
    static const QRegularExpression node(QStringLiteral("^video(\\d+)$"));
    QList<std::pair<int, Device>> found;
    const QStringList entries = QDir(sysRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &entry : entries) {
        // Only whole names match: "video12" captures 12, while "video" or "video12a" is skipped.
        const QRegularExpressionMatch m = node.match(entry);
        if (!m.hasMatch())
            continue;
        const QString dir = sysRoot + QLatin1Char('/') + entry;
        const QString index = firstLine(dir + QStringLiteral("/index"));
        // A missing index file counts as a camera's first node: "1" is skipped, and "0" or no file
        // is kept.
        if (!index.isEmpty() && index != QLatin1String("0"))
            continue; // a second node of one camera (metadata)
        QString name = firstLine(dir + QStringLiteral("/name"));
        const QString id = devRoot + QLatin1Char('/') + entry;
        // Without a name file the device path stands in, e.g. "/dev/video0".
        if (name.isEmpty())
            name = id;
        found.append({m.captured(1).toInt(), Device{name, id}});
    }
    // The numbers, not the names, give the order, so video2 comes before video10, which a sort by
    // name would put first.
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Device> out;
    for (const auto &f : found)
        out << f.second;
    return out;
}

QList<Device> audioCaptureDevices(const QString &pcmList)
{
    // "00-00: ALC3246 Analog : ALC3246 Analog : playback 1 : capture 1"
    static const QRegularExpression line(QStringLiteral("^(\\d+)-(\\d+):\\s*(.*)$"));
    QList<Device> out;
    QFile f(pcmList);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        const QRegularExpressionMatch m = line.match(text.trimmed());
        if (!m.hasMatch())
            continue;
        // The text after "CARD-DEVICE:" splits on " : ". The sample line gives the name twice,
        // then "playback 1" and "capture 1".
        const QStringList fields = m.captured(3).split(QStringLiteral(" : "));
        bool captures = false;
        for (const QString &field : fields)
            if (field.trimmed().startsWith(QLatin1String("capture")))
                captures = true;
        if (!captures)
            continue;
        // toInt drops leading zeros, so "00-00" becomes "plughw:0,0".
        const QString id = QStringLiteral("plughw:%1,%2").arg(m.captured(1).toInt()).arg(m.captured(2).toInt());
        const QString name = fields.value(0).trimmed().isEmpty() ? id : fields.value(0).trimmed();
        out << Device{name, id};
    }
    return out;
}

} // namespace CaptureDevices
