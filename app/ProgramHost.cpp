/*
 * Gives ProgramHost its per-run start, its language choice and the calls it passes on: listing and
 * refitting go to the main window, looks go to the Styles functions, and settings and texts go to
 * stores opened on the program folder.
 */
#include "app/ProgramHost.h"

#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"

namespace {
const QString kLanguageKey = QStringLiteral("MyLang"); // the chosen language's section
}

ProgramHost::ProgramHost(TFrmVelantrix_f &window, const QString &programDir)
    : ProgramDir(programDir), m_window(window), m_settings(programDir), m_lang(programDir)
{
}

void ProgramHost::beginRun()
{
    StartCounter = m_settings.takeStartCounter();
    UsageList.clear();
    LangCode = QStringLiteral("ENG");
    const QString myLang = ReadSetting(kLanguageKey);
    if (!myLang.isEmpty())
        LangCode = myLang; // used as the section name as it stands
}

void ProgramHost::chooseLanguage(const QString &code)
{
    LangCode = code;
    // Stored under the same key that beginRun reads, so the choice holds on the next start.
    WriteSetting(kLanguageKey, LangCode);
}

void ProgramHost::AddFileToList(const QString &path) { m_window.AddFileToList(path); }

QWidget *ProgramHost::mainWindow() { return &m_window; }

QString ProgramHost::currentStyle() const { return Styles::current(); }

void ProgramHost::applyStyle(const QString &name)
{
    Styles::applyStyle(name);
    m_window.fitToLook(); // the new look pads texts its own way
}
