#pragma once
#include "editor/SelectionTrackBar.h"
#include "editor/TFormEditorSetupF.h"
#include "editor/TFormVideoEditorF.h"
#include "editor/TimelineView.h"
#include "support/FakeHost.h"
#include "support/FakeMediaPlayer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTreeWidget>

// The editor and its setup with a stand-in main window, scripted boxes and
// fake players.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture() { editor.setEditorSetup(&setup); }
    ~EditorFixture() override { editor.hide(); }

    // A file of `bytes` bytes in the program folder.
    QString makeFile(const QString &name, qint64 bytes = 10)
    {
        QFile f(dir.file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(bytes, 'x'));
        return dir.file(name);
    }

    // Adds a source row for `path`, selects it and double-clicks it.
    void openSource(const QString &path)
    {
        editor.AddSourceVideo(path);
        QTreeWidgetItem *row = editor.ListView2->topLevelItem(editor.ListView2->topLevelItemCount() - 1);
        editor.ListView2->setCurrentItem(row);
        row->setSelected(true);
        editor.ListView2DblClick();
    }

    FakePlayerState &player() { return *players.players.last(); }

    TempProgramDir dir;
    FakeHost host{dir.path()};
    ScriptedDialogs boxes;
    FakePlayerFactory players;
    TFormEditorSetupF setup{host};
    TFormVideoEditorF editor{host};
};
