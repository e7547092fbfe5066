/*
 * Builds the editor's render-settings dialog and ties its controls to stored settings. The
 * constructor builds the widgets first, then FormCreate puts the bitrate list on its default row,
 * restores each bound control from the host's settings and hands storeBindings a writer to the
 * host. That order keeps the restore from writing values back. The table of bindings from
 * settingBindings is the only link between a control and its settings key. The folder button fills
 * the output field, and a show started by the program centres the dialog on the main window.
 */
#include "editor/TFormEditorSetupF.h"

#include "common/DialogService.h"
#include "common/Named.h"
#include "common/RadioGroup.h"
#include "common/SettingsBinding.h"
#include "core/MainHost.h"
#include "editor/EditorRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Makes a fixed list (no typing) with the given rows, parented and named through the named helper.
QComboBox *dropDownList(const char *name, const QStringList &rows, QWidget *parent)
{
    auto *c = named<QComboBox>(name, parent);
    c->setEditable(false);
    c->addItems(rows);
    // No row is chosen here: the box stays blank until FormCreate or a restored setting picks one.
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

TFormEditorSetupF::TFormEditorSetupF(MainHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    // The widgets must exist before FormCreate, because the bindings it builds hold these control
    // pointers.
    buildWindow();
    FormCreate();
}

TFormEditorSetupF::~TFormEditorSetupF() = default;

void TFormEditorSetupF::buildWindow()
{
    setObjectName(QStringLiteral("FormEditorSetupF"));
    setWindowTitle(QStringLiteral("Editor setup"));
    // Closing the setup must never end the program, whichever window is left.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(628, 199);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = named<QWidget>("Panel1", this);
    outer->addWidget(Panel1);
    auto *row = new QHBoxLayout(Panel1);

    GroupBox1 = named<QGroupBox>("GroupBox1", QStringLiteral("Video settings"), Panel1);
    auto *lists = new QVBoxLayout(GroupBox1);
    Label1 = named<QLabel>("Label1", QStringLiteral("Video Output resolution:"), GroupBox1);
    CbSamplerEditor = dropDownList("CbSamplerEditor", EditorRules::resolutionRows(), GroupBox1);
    Label2 = named<QLabel>("Label2", QStringLiteral("Video bitrate:"), GroupBox1);
    Editorvbr = dropDownList("Editorvbr", EditorRules::bitrateRows(), GroupBox1);
    Label3 = named<QLabel>("Label3", QStringLiteral("Video FPS:"), GroupBox1);
    EditorCbFps = dropDownList("EditorCbFps", EditorRules::fpsRows(), GroupBox1);
    // The six widgets are stacked in this order, each label above its list.
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(CbSamplerEditor),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(Editorvbr),
                       static_cast<QWidget *>(Label3), static_cast<QWidget *>(EditorCbFps)})
        lists->addWidget(w);
    lists->addStretch(1);
    row->addWidget(GroupBox1);

    auto *right = new QVBoxLayout;
    RadioGroupProcessType =
        new RadioGroup(QStringLiteral("RadioGroupProcessType"), 1, Panel1);
    RadioGroupProcessType->setTitle(QStringLiteral("Cuttiing and joining process type "));
    RadioGroupProcessType->setItems(QStringList() << QStringLiteral("DivX (two pass coding)")
                                                  << QStringLiteral("MPEG (two pass coding)"));
    right->addWidget(RadioGroupProcessType);
    Label4 = named<QLabel>("Label4", QStringLiteral("Video output location"), Panel1);
    right->addWidget(Label4);
    auto *folderRow = new QHBoxLayout;
    EditOutPutLocation = named<QLineEdit>("EditOutPutLocation", Panel1);
    Button1 = named<QPushButton>("Button1", QStringLiteral("choose"), Panel1);
    folderRow->addWidget(EditOutPutLocation, 1);
    folderRow->addWidget(Button1);
    right->addLayout(folderRow);
    EditorCheckBoxSendList = named<QCheckBox>(
        "EditorCheckBoxSendList",
        QStringLiteral(
            "After rendering, the rendered file will load into the converter list automatically"),
        Panel1);
    right->addWidget(EditorCheckBoxSendList);
    right->addStretch(1);
    row->addLayout(right, 1);

    // The choose button's only handler; every other control's change is handled through the
    // bindings.
    connect(Button1, &QPushButton::clicked, this, &TFormEditorSetupF::Button1Click);
}

// Each entry pairs a settings key, named after the control and its property, with the control, the
// kind of value kept and, for list and radio rows, a default row. A rowFor function turns stored
// text into a row for the bitrate list and the process-type radio group.
QList<SettingBinding> TFormEditorSetupF::settingBindings()
{
    QList<SettingBinding> table;
    SettingBinding vbr{QStringLiteral("Editorvbr->ItemIndex"), Editorvbr, SettingBinding::ListRow,
                       EditorRules::kDefaultBitrateRow};
    vbr.rowFor = &EditorRules::bitrateRowFor; // a stored "0" shows "900" too
    table << vbr;
    table << SettingBinding{QStringLiteral("CbSamplerEditor->ItemIndex"), CbSamplerEditor,
                            SettingBinding::ListRow, 0};
    table << SettingBinding{QStringLiteral("EditorCbFps->ItemIndex"), EditorCbFps,
                            SettingBinding::ListRow, 0};
    table << SettingBinding{QStringLiteral("EditOutPutLocation->Text"), EditOutPutLocation,
                            SettingBinding::Text};
    table << SettingBinding{QStringLiteral("EditorCheckBoxSendList->Checked"),
                            EditorCheckBoxSendList, SettingBinding::Checked};
    SettingBinding type{QStringLiteral("RadioGroupProcessType->ItemIndex"), RadioGroupProcessType,
                        SettingBinding::RadioRow, 0};
    // The radio group's stored value is mapped to its row by processTypeRowFor, as the bitrate
    // list's is by bitrateRowFor.
    type.rowFor = &EditorRules::processTypeRowFor;
    table << type;
    return table;
}

void TFormEditorSetupF::FormCreate()
{
    // The bitrate list starts on its default row instead of the blank index that dropDownList
    // leaves.
    Editorvbr->setCurrentIndex(EditorRules::kDefaultBitrateRow);
    const QList<SettingBinding> table = settingBindings();
    // Restore first, then store: restoring writes nothing back.
    restoreBindings([this](const QString &key) { return m_host.ReadSetting(key); }, table);
    // storeBindings runs only after the restore, so the values restored above are not written
    // back. Changes made from here on go to the host's settings.
    storeBindings(
        this, [this](const QString &key, const QString &value) { m_host.WriteSetting(key, value); },
        table);
}

void TFormEditorSetupF::Button1Click()
{
    const QString folder = dialogs().chooseFolder(this, QStringLiteral("Select directory"));
    // An empty result, as from a cancelled folder dialog, leaves the current output location as it
    // was.
    if (!folder.isEmpty())
        EditOutPutLocation->setText(folder);
}

void TFormEditorSetupF::showEvent(QShowEvent *event)
{
    // Only a show started by the program, such as show() or exec(), recentres the dialog. A
    // spontaneous show from the window system leaves it where it is.
    if (!event->spontaneous()) {
        // centred on the main window
        if (QWidget *main = m_host.mainWindow())
            move(main->frameGeometry().center() - rect().center());
    }
    // The base handler runs after the move, whichever kind of show this is.
    QDialog::showEvent(event);
}
