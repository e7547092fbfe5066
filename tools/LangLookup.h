#pragma once
#include <QString>
#include <functional>

// The text of a language key in the chosen language (the host's LangText),
// handed to the tools' rules so they stay free of windows.
using LangLookup = std::function<QString(const QString &key)>;
