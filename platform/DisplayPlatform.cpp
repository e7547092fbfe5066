/*
 * Picks the Qt platform from the environment before the application object exists. choose() reads
 * only the environment it is given. Choice's constructor records QT_QPA_PLATFORM as it was and
 * writes choose()'s value only when it is non-empty and differs. restore() puts back the recorded
 * value, or unsets the variable, and does so once, only after a change.
 */
#include "platform/DisplayPlatform.h"

namespace DisplayPlatform {

QString choose(const QProcessEnvironment &env)
{
    const QString asked = env.value(QStringLiteral("QT_QPA_PLATFORM")).trimmed();
    const bool hasX = !env.value(QStringLiteral("DISPLAY")).trimmed().isEmpty();
    // "wayland", "wayland-egl", or a list that tries Wayland first
    const bool asksWayland = asked.section(u';', 0, 0).trimmed().startsWith(QLatin1String("wayland"));
    // With DISPLAY set, "wayland;xcb" or an empty value gives "xcb". Without DISPLAY the asked
    // value comes back, and empty leaves Qt's choice.
    if (asked.isEmpty() || asksWayland)
        return hasX ? QStringLiteral("xcb") : asked;
    return asked;
}

Choice::Choice()
    : m_wasSet(qEnvironmentVariableIsSet("QT_QPA_PLATFORM")), m_was(qgetenv("QT_QPA_PLATFORM"))
{
    const QString platform = choose(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty() && platform.toLocal8Bit() != m_was) {
        qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
        m_changed = true;
    }
}

void Choice::restore()
{
    if (!m_changed)
        return;
    if (m_wasSet)
        qputenv("QT_QPA_PLATFORM", m_was);
    else
        qunsetenv("QT_QPA_PLATFORM");
    m_changed = false;
}

} // namespace DisplayPlatform
