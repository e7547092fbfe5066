#pragma once
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// Every message box, question, input box and file or folder chooser of the
// program goes through this one service, so that tests can script the
// answers. All boxes show plain text.
class DialogService
{
public:
    virtual ~DialogService() = default;

    virtual void message(QWidget *parent, const QString &text) = 0;
    // The error box, for errors nothing else handled; a plain message unless
    // the service shows errors its own way.
    virtual void error(QWidget *parent, const QString &text) { message(parent, text); }
    // Yes/No confirmation; true for Yes.
    virtual bool question(QWidget *parent, const QString &text) = 0;
    // Returns false when cancelled; `value` holds the default on entry.
    virtual bool inputBox(QWidget *parent, const QString &caption, const QString &prompt,
                          QString &value) = 0;
    // `filter` uses Qt's form "Description (*.a *.b)". Empty list when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &title, const QString &filter,
                                  bool multiple) = 0;
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &filter) = 0;
    // Empty text when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &title) = 0;

    // The service in use; a Qt implementation until a test installs another.
    static DialogService &instance();
    // Installs `service` (not owned); nullptr restores the Qt implementation.
    static void install(DialogService *service);
};

inline DialogService &dialogs() { return DialogService::instance(); }

// Turns the Windows filter form "desc|*.a;*.b" into Qt's "desc (*.a *.b)",
// and a bare "*.a;*.b" into "*.a *.b". A pattern list that the description
// repeats in brackets is shown once. The patterns stay as readable as given;
// the open dialog matches them in any letter case.
QString qtFileFilter(const QString &windowsFilter);

// The open dialog as the service shows it: Qt's own dialog (a native one may
// match patterns in one letter case only), patterns matched in any letter
// case, one or several files.
void prepareOpenDialog(QFileDialog &dialog, bool multiple);
