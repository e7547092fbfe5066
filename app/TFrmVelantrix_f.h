#pragma once
#include "app/ProgramHost.h"
#include "core/ConversionEngine.h"
#include "core/ConversionList.h"
#include "core/TFrKezelorekordF.h"
#include "core/VideoReszletek.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QCloseEvent;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class RadioGroup;

// The main window: tool bar, menu, the settings tabs, the conversion list
// and the status bar. Its handlers keep their classic names; each feature's
// handlers live in their own source file (list, presets, engine, web).
class TFrmVelantrix_f : public QMainWindow, public ConversionSettingsSource
{
    Q_OBJECT
public:
    explicit TFrmVelantrix_f(QWidget *parent = nullptr);
    ~TFrmVelantrix_f() override;

    // What the other windows share through the main window (MainHost).
    ProgramHost Host;
    bool BannerClickable = false;

    // The window's own texts and settings, through the host.
    QString LangText(const QString &key) const { return Host.LangText(key); }
    QString ReadSetting(const QString &key) const { return Host.ReadSetting(key); }
    void WriteSetting(const QString &key, const QString &value) { Host.WriteSetting(key, value); }
    SettingsStore &settings() { return Host.settings(); }
    // Room for the texts again after a change of look.
    void fitToLook();

    // ---- start-up and language ----
    void FormCreate();
    void ApplyLanguage();
    QString onlyAudioText() const { return m_onlyAudioText; }

    // ---- status bar (panels 0, 1, 2) ----
    void setStatusPanel(int panel, const QString &text);
    QString statusPanel(int panel) const;

    // ---- conversion list ----
    void AddFileToList(const QString &path);
    // Several files at once (import, drop): the same frames as one
    // AddFileToList per path, made in slices between which the window
    // returns to its event loop; the first slice is made before this
    // returns. Files handed over meanwhile are listed after them, in turn.
    void AddFilesToList(const QStringList &paths);
    // An import is still adding its files.
    bool addingFiles() const { return m_addingFiles; }
    TFrKezelorekordF *ListabaPakol(const TVideoReszletek &record);
    void RecountItems();
    void OnDownloaderConverted(const QString &path);
    // The conversion list; each item is shown by a frame of the same name.
    ConversionList *List = nullptr;
    // Item frames in the order they were added (removed ones included).
    QList<TFrKezelorekordF *> itemFrames() const;
    void parkBanner();   // banner onto PnAlso while the engine walks the list
    void restoreBanner(); // banner back under the frames
    bool bannerParked() const;

    // ---- presets and templates ----
    void FillPresetLists();
    void BuildCommandTemplates();

    // ---- conversion engine (the pass itself is core/ConversionEngine) ----
    // Converts the list; ends when the pass has ended (at once for a request
    // handed to a running pass). The button drops the task; it runs on.
    QCoro::Task<> KonvertalClick();
    QCoro::Task<> ToolButton6Click(); // convert all again
    bool encoderRunning() const;
    QSize logoPictureSize() const; // the logo preview's picture; 0 x 0 when none
    void terminateEncoder(); // used by abort and by the close path
    ConversionEngine *Engine = nullptr;
    // What the pass reads, once for each item it takes.
    ConversionSettings conversionSettings() const override;

    // ---- web services ----
    QCoro::Task<> SendUsageStatistics(); // within the upload's own limit
    QCoro::Task<int> IsNewVersionAvailable(); // 1 newer, 0 same, -1 failed
    QCoro::Task<QString> GetNewsText();       // "-1" when failed
    // The handlers that wait for the server; timers and the menu drop the task.
    QCoro::Task<> ToolButton5Click(); // look for a new version
    QCoro::Task<> newverTimer();
    QCoro::Task<> logogetTimer();

    // ---- close path; tests replace its steps ----
    std::function<QCoro::Task<>()> statsUploadHook; // default: SendUsageStatistics()
    std::function<void()> encoderStopHook;  // default: terminateEncoder()
    std::function<void()> quitHook;         // default: QApplication::quit()
    QCoro::Task<> ToolButton4Click(); // exit
    // How long the close path waits for the stopped jobs: a child's grace
    // after terminate, and a little for the pass to book its item.
    static constexpr int kCloseWaitMs = 3500;

public slots:
    // tool bar and menu
    void ToolButton1Click();  // import
    void ToolButton2Click();  // abort
    void ToolButton7Click();  // clear the list
    void BtDvdRipClick();
    void ToolButton9Click();
    void ToolButton12Click(); // downloader window
    void HUNClick();
    void ENGClick();
    void Romanian1Click();
    void CamRecStream1Click();
    void VCamCable1Click();
    void ToolButton3Click();  // About
    void DonateZuvoVideoConverter2Click();
    // an item's own buttons
    void removeItem(TFrKezelorekordF *frame);
    void requestItem(TFrKezelorekordF *frame);
    // presets
    void CmbVideoBeallitasChange();
    void CbFpsChange();
    void vbrChange();
    void CbSamplerChange();
    void ComboBoxRotateChange();
    void bitrateChange();
    void sampleChange();
    void CmbBastBoostChange();
    void CbDaeabolChange();
    void CheckBoxCuttingClick();
    void EditStartCutChange();
    void EditEndCutChange();
    void SpeedButton2Click();
    // engine settings
    void Button5Click();
    void Button6Click();
    void EdLogoPathChange();
    void SpeedButton1Click();
    void EdKeplopasChange();
    // web services
    void Image1Click();

signals:
    // The other windows, asked for by the menu, the tool bar and the items;
    // the program's window set answers them.
    void aboutRequested();
    void dvdRipRequested();
    void videoEditorRequested();
    void camRecorderRequested();
    void camCableRequested();
    void downloaderRequested();
    void compareRequested(const QString &orig, const QString &converted);
    // The close path's step for the other windows' runs (the DVD rip's stop
    // flag and its mencoder), after the encoder's stop.
    void closingRuns();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

public:
    // ---- controls (object names as the handlers know them) ----
    QWidget *PnFelso = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr, *Konvertal = nullptr, *ToolButton2 = nullptr,
                *ToolButton6 = nullptr, *ToolButton7 = nullptr, *BtDvdRip = nullptr,
                *ToolButton9 = nullptr, *ToolButton12 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *languages1 = nullptr, *DirectShowStream1 = nullptr, *DonateZuvoVideoConverter1 = nullptr;
    QAction *HUN = nullptr, *ENG = nullptr, *Romanian1 = nullptr, *CamRecStream1 = nullptr,
            *VCamCable1 = nullptr, *ToolButton5 = nullptr, *ToolButton3 = nullptr,
            *DonateZuvoVideoConverter2 = nullptr, *ToolButton4 = nullptr;
    QWidget *PnKozep = nullptr, *Panel1 = nullptr, *Panel2 = nullptr, *PnAlso = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *RendszerBeallitasok = nullptr, *TabSheet2 = nullptr,
            *expert = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *listArea = nullptr;       // the scroll box's contents
    QVBoxLayout *listLayout = nullptr; // frames, then the banner
    QLabel *Image1 = nullptr;          // banner
    QStatusBar *StatusBar1 = nullptr;
    QLabel *statusPanels[3] = {nullptr, nullptr, nullptr};
    QTimer *newver = nullptr, *logoget = nullptr;

    // conversion tab
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr,
              *GroupBox4 = nullptr, *GroupBoxCutVideo = nullptr;
    QComboBox *CmbVideoBeallitas = nullptr, *CbFps = nullptr, *vbr = nullptr, *CbSampler = nullptr,
              *ComboBoxRotate = nullptr, *bitrate = nullptr, *sample = nullptr,
              *CmbBastBoost = nullptr, *CbDaeabol = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label8 = nullptr, *Label9 = nullptr,
           *Label10 = nullptr, *Label11 = nullptr, *Label1StartCut = nullptr,
           *Label1EndCut = nullptr;
    QCheckBox *CheckBoxCutting = nullptr;
    QLineEdit *EditStartCut = nullptr, *EditEndCut = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QCheckBox *ChBKeplopas = nullptr;
    QLineEdit *EdKeplopas = nullptr;
    // output place tab
    RadioGroup *RbKonvertaltMappa = nullptr;
    QLineEdit *TeMyVideoDir = nullptr;
    QPushButton *Button5 = nullptr;
    // logo tab
    RadioGroup *Logo = nullptr;
    QLineEdit *EdLogoPath = nullptr;
    QPushButton *Button6 = nullptr;
    QLabel *Image2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    // expert tab
    QLabel *LbExpert1 = nullptr, *LbOutputFormat = nullptr, *LbExpertExample = nullptr;
    QCheckBox *ChEnabledExpertMode = nullptr;
    QLineEdit *TeExpertcmd = nullptr, *EdExpertExtens = nullptr;

private:
    // Starts a conversion pass task as a button starts it: a throw in it
    // still gives the convert buttons back.
    void startPass(QCoro::Task<> task);
    void buildFrame();        // layout of every control
    void fitStatusAndToolBar(); // room for the current language's texts
    // The window's width for its texts, within the screen (see the layout).
    void fitToScreen();
    int m_fittedWidth = 0; // the width fitToScreen() chose last (0: none yet)
    bool m_fittedShown = false; // fitted again once shown, with its frame
public:
    // The design size of the client area below the menu.
    static constexpr int kClientWidth = 892, kClientHeight = 422;
    // The width the window takes for texts that need `needed` pixels on a
    // screen with `room` pixels: at least the design width, at most the room.
    static int fittedWindowWidth(int needed, int room);
private:
    // A file of the program that could not be written: "Unable to write to
    // <path>" (once per file and run), with the reason in the debug log.
    void showWriteFailure(const QString &path, const QString &reason);
    QSet<QString> m_writeFailuresShown;
    void connectHandlers();   // signals of the frame to the handlers
    // Each feature binds its own signals; called before FormCreate.
    void setupListHandlers();
    void setupPresetHandlers();
    void setupEngineHandlers();
    void setupWebServices();
    void restoreSettings();
    QList<struct SettingBinding> settingBindings();
    bool m_bindingsStored = false;
    void chooseLanguage(const QString &code);
    QCoro::Task<> closePath(); // shared by the close box and the exit item

    QString m_onlyAudioText;
    bool m_closing = false;
    bool m_closeDone = false; // the close path has ended (quit asked)
    // True while the start-up restore sets the controls: their handlers store
    // their values but the templates are built once the restore is over, so
    // an empty cut start met half-way cannot overwrite the stored one.
    bool m_restoring = false;

    // ---- list state ----
    int m_frameCounter = 0;
    QList<QPointer<TFrKezelorekordF>> m_frames;
    QHash<QString, QPointer<TFrKezelorekordF>> m_frameByName;
    // The frame of the item the pass runs stays alive until the run ends.
    QHash<QString, std::shared_ptr<TFrKezelorekordF::BusyHold>> m_runHolds;
    TFrKezelorekordF *frameOf(const QString &item) const { return m_frameByName.value(item); }
    void showEngineProgress(); // the engine's reports on the frames and the window
    QStringList itemFrameCaptions() const;
    TFrKezelorekordF *makeItemFrame(const TVideoReszletek &record, const QStringList &captions);
    // Files waiting for their frames while an import adds them in slices.
    QStringList m_pendingAdds;
    bool m_addingFiles = false;
    int m_framesSinceLoop = 0; // frames made since the event loop last ran
    QCoro::Task<> addPendingFiles();
    // A slice makes at least this many frames and goes on for this long.
    static constexpr int kMinFramesPerSlice = 32, kSliceMs = 40;
    // The volume the last rebuild gave the first m_framesWithVolume frames
    // (unset once a bar moved otherwise): a rebuild that gives the same
    // volume again only has to reach the frames listed since.
    std::optional<int> m_volumeOfAll;
    qsizetype m_framesWithVolume = 0;
    bool m_settingVolumes = false;

    // ---- web services state ----
    // (the web services' members join here)
    std::shared_ptr<class WebServices> m_web; // the version/news and upload clients
    QCoro::Task<> showNewVersionPrompt();
    void openWebPage(const QString &url);
};
