#pragma once
#include <QDialog>

class QPlainTextEdit;

// The About box: one read-only text filled from the About file of the
// current language ("<code>about.txt" in the program folder).
class Tabout_f : public QDialog
{
    Q_OBJECT
public:
    explicit Tabout_f(QWidget *parent = nullptr);

    QPlainTextEdit *RichEdit1 = nullptr;

    // The About file for a language, or an empty text when the code is not
    // fit for a file name (1 to 16 letters, digits or underscores).
    static QString aboutFilePath(const QString &programDir, const QString &langCode);

    // Shows the file's text when the file can be read; otherwise the box
    // keeps what it showed before. Returns whether the text was replaced.
    bool loadFile(const QString &path);
};
