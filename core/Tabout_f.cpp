/*
 * Builds the modal About box as one read-only text view filling the dialog, works out the About
 * file's path for a language, and loads that file's bytes into the view as UTF-8 text.
 */
#include "core/Tabout_f.h"

#include "core/LangStore.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>

Tabout_f::Tabout_f(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("about_f"));
    setWindowTitle(QStringLiteral("About ZuvoVideoConverter"));
    setModal(true);
    resize(591, 377);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(RichEdit1);
}

QString Tabout_f::aboutFilePath(const QString &programDir, const QString &langCode)
{
    // An unsafe code gives an empty path, which loadFile then refuses.
    if (!LangStore::isSafeCode(langCode))
        return QString();
    return Paths::withSlash(programDir) + langCode + QStringLiteral("about.txt");
}

bool Tabout_f::loadFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // A failed read returns before the view is touched, so the earlier text stays.
    if (f.error() != QFileDevice::NoError)
        return false;
    RichEdit1->clear();
    RichEdit1->setPlainText(QString::fromUtf8(data));
    return true;
}
