#include "platform/OpticalDrives.h"

#include <QDir>
#include <algorithm>

QStringList opticalDrives(const QString &sysBlock)
{
    // Entries of /sys/block are links to the devices; a test folder may hold
    // plain folders instead.
    const QStringList names = QDir(sysBlock).entryList({QStringLiteral("sr*")},
                                                       QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    QList<std::pair<int, QString>> drives;
    for (const QString &name : names) {
        bool ok = false;
        const int number = name.mid(2).toInt(&ok);
        if (ok && number >= 0)
            drives.append({number, name});
    }
    std::sort(drives.begin(), drives.end());
    QStringList paths;
    for (const auto &d : drives)
        paths << QStringLiteral("/dev/") + d.second;
    return paths;
}
