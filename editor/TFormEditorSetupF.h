#pragma once
#include <QDialog>
#include <QList>

class MainHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
struct SettingBinding;

// The editor's render settings. No OK or Cancel: each control stores its
// value the moment it changes, and the render reads the controls
// themselves. Made once at start-up; closing only hides it.
class TFormEditorSetupF : public QDialog
{
    Q_OBJECT
public:
    explicit TFormEditorSetupF(MainHost &host, QWidget *parent = nullptr);
    ~TFormEditorSetupF() override;

    // controls
    QWidget *Panel1 = nullptr;
    QGroupBox *GroupBox1 = nullptr; // "Video settings"
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QComboBox *CbSamplerEditor = nullptr; // frame size
    QComboBox *Editorvbr = nullptr;       // bitrate, kbit/s
    QComboBox *EditorCbFps = nullptr;     // frame rate
    RadioGroup *RadioGroupProcessType = nullptr; // 0 DivX, 1 MPEG
    QLineEdit *EditOutPutLocation = nullptr;     // output folder
    QPushButton *Button1 = nullptr;              // "choose"
    QCheckBox *EditorCheckBoxSendList = nullptr;

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void FormCreate();
    QList<SettingBinding> settingBindings();

    MainHost &m_host;
};
