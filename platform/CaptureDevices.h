#pragma once
#include <QList>
#include <QString>

// The capture devices of this machine: V4L2 cameras and ALSA capture PCMs.
// The roots are parameters so that tests can lay out their own trees.
namespace CaptureDevices {

struct Device
{
    QString name; // what the system calls it, e.g. "Integrated Camera"
    QString id;   // what the player opens: "/dev/video0", "plughw:0,0"
};

// V4L2 nodes listed under `sysRoot` ("videoN" entries with their "name"
// file), as nodes under `devRoot`. A camera's extra nodes (metadata, "index"
// above 0) are left out. In the order of their numbers.
QList<Device> videoDevices(const QString &sysRoot = QStringLiteral("/sys/class/video4linux"),
                           const QString &devRoot = QStringLiteral("/dev"));

// The PCMs of `pcmList` (the format of /proc/asound/pcm) that can capture,
// as "plughw:CARD,DEVICE" so that any rate and channel count can be asked for.
QList<Device> audioCaptureDevices(const QString &pcmList = QStringLiteral("/proc/asound/pcm"));

} // namespace CaptureDevices
