#pragma once
#include <QString>
#include <QStringList>

// The optical drives of this machine, as device paths ("/dev/sr0", ...):
// every block device whose name starts with "sr" under `sysBlock` (the
// kernel's /sys/block; tests give a folder of their own). Sorted by drive
// number.
QStringList opticalDrives(const QString &sysBlock = QStringLiteral("/sys/block"));
