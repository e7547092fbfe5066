/*
 * Checks qtFileFilter, which rewrites filters written with semicolons and a bar into the
 * "description (patterns)" form a QFileDialog shows. It first checks fixed cases, then opens a
 * live dialog set up by prepareOpenDialog on a folder of real files. The dialog check reads back
 * what the dialog's own list view shows.
 */
#include "common/DialogService.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>

namespace {

// The names the open dialog lists in its folder, once it has read it.
QStringList listedNames(QFileDialog &dialog, int expected)
{
    // When the dialog has no child list view by this name, an empty list comes back and the
    // comparison with the expected names fails.
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList names;
    QDeadlineTimer deadline(10000);
    // The folder is read in the background, so the list is rebuilt from the visible rows on each
    // 20-millisecond pass until it has at least `expected` names or ten seconds pass.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            if (!view->isRowHidden(row))
                names << view->model()->index(row, 0, root).data().toString();
        if (names.size() >= expected)
            break;
    }
    // The default sort compares character codes, so upper-case names come first: B.MP3 lands
    // before a.mp3.
    names.sort();
    return names;
}

} // namespace

TEST(FileFilter, ReadablePatternsInQtForm)
{
    struct Case { QString windows, qt; };
    // Expected forms: patterns are joined by blanks, with repeats dropped in any letter case
    // (*.m4v;*.M4V;*.m4v gives one *.m4v). A description's own pattern list is rewritten and the
    // part after the bar is dropped, and brackets inside a description are removed.
    const Case cases[] = {
        {"*.mp3;*.webm;*.avi;*.m4v;*.M4V;*.m4v", "*.mp3 *.webm *.avi *.m4v"},
        {QString::fromUtf8("támogatott képformátumok (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp"),
         QString::fromUtf8("támogatott képformátumok (*.png *.jpg *.jpeg *.bmp)")},
        {"Videos|*.mp4;*.mkv", "Videos (*.mp4 *.mkv)"},
        {"Sound (x) files|*.wav", "Sound x files (*.wav)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qtFileFilter(c.windows), c.qt) << c.windows.toStdString();
}

TEST(FileFilter, OpenDialogShowsTheReadablePatternAndMatchesAnyLetterCase)
{
    QTemporaryDir dir;
    // Four of these six names end in .mp3 or .avi in some letter case; f.mp3.txt shows that a
    // pattern must match the end of the name.
    for (const char *name : {"a.mp3", "B.MP3", "c.Mp3", "d.AVI", "e.txt", "f.mp3.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString filter = qtFileFilter("*.mp3;*.avi");
    QFileDialog dialog(nullptr, QString(), dir.path(), filter);
    prepareOpenDialog(dialog, true);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    dialog.show();
    EXPECT_EQ(listedNames(dialog, 4), (QStringList{"B.MP3", "a.mp3", "c.Mp3", "d.AVI"}));
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), "*.mp3 *.avi");
    dialog.close();
}
