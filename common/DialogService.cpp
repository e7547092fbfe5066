/*
 * Supplies the Qt implementation behind DialogService, which instance() returns unless a test has
 * installed its own service. Two helpers serve the file choosers: one sets up the open dialog and
 * the other turns a Windows-style filter into Qt's form. Each box takes the application's name as
 * its title and shows its text as plain text.
 */
#include "common/DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

class QtDialogService final : public DialogService
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text,
                        QMessageBox::Ok, parent);
        // Plain text keeps a text such as a file name containing "<b>" from being read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void error(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text,
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool question(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    }

    bool inputBox(QWidget *parent, const QString &caption, const QString &prompt,
                  QString &value) override
    {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        // On cancel `value` keeps the default it came with.
        if (ok)
            value = answer;
        return ok;
    }

    QStringList openFiles(QWidget *parent, const QString &title, const QString &filter,
                          bool multiple) override
    {
        QFileDialog dlg(parent, title, QString(), filter);
        prepareOpenDialog(dlg, multiple);
        // A cancelled dialog gives an empty list, as the interface promises.
        if (dlg.exec() != QDialog::Accepted)
            return {};
        return dlg.selectedFiles();
    }

    QString saveFile(QWidget *parent, const QString &title, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, QString(), filter);
    }

    QString chooseFolder(QWidget *parent, const QString &title) override
    {
        return QFileDialog::getExistingDirectory(parent, title);
    }
};

// Not owned; while it is null, instance() returns the Qt service below.
DialogService *g_installed = nullptr;

} // namespace

DialogService &DialogService::instance()
{
    // Built on the first call and kept for the rest of the run.
    static QtDialogService qtService;
    return g_installed ? *g_installed : qtService;
}

void DialogService::install(DialogService *service) { g_installed = service; }

void prepareOpenDialog(QFileDialog &dialog, bool multiple)
{
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Without the CaseSensitive flag the name filters match any letter case, so "*.png" also lists
    // "A.PNG".
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

QString qtFileFilter(const QString &windowsFilter)
{
    QString description = windowsFilter, patterns = windowsFilter;
    const int bar = windowsFilter.indexOf(u'|');
    if (bar >= 0) {
        description = windowsFilter.left(bar);
        patterns = windowsFilter.mid(bar + 1);
    }
    QStringList globs;
    // Empty entries are skipped and duplicates are dropped ignoring letter case: "Images|*.png;
    // *.PNG;*.jpg" gives the list "*.png *.jpg".
    for (const QString &p : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString g = p.trimmed();
        if (!g.isEmpty() && !globs.contains(g, Qt::CaseInsensitive))
            globs << g;
    }
    const QString list = globs.join(u' ');
    // "desc (*.a;*.b)" names its patterns itself: they follow once, in Qt's form.
    static const QRegularExpression trailingGroup(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // Without a bar the description is the pattern text itself and is dropped, so "*.a;*.b"
    // returns just "*.a *.b".
    QString desc = description.trimmed() == patterns.trimmed() ? QString() : description;
    // "Images (*.png;*.jpg)|*.png;*.jpg" loses its bracket group here and ends as "Images (*.png
    // *.jpg)".
    desc.remove(trailingGroup);
    // Brackets left inside the description go as well, so the pattern group is the only one in the
    // result.
    desc.remove(QRegularExpression(QStringLiteral("[()]")));
    desc = desc.trimmed();
    return desc.isEmpty() ? list : desc + QStringLiteral(" (") + list + u')';
}
