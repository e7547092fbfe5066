#pragma once
#include <QString>

#include <utility>

// Makes a control of type T and gives it `name` as its object name, the name
// by which settings, language texts and tests find it.
template <typename T, typename... Args>
T *named(const char *name, Args &&...args)
{
    T *w = new T(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
