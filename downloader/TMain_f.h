#pragma once
#include "downloader/DlnaHooks.h"
#include "downloader/TExeCuter.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class MainHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QWidget;
class TConversionTypes;
class TDefParams;
class TItemFrame_f;
class TListProcessor;
class TListRecord;

// The downloader window: lists the videos of an address with the engine,
// shows one item frame per video, downloads and converts the marked ones or
// a single one, announces each handled download through OnConverted, keeps
// the module's output folder and DLNA settings, runs the DLNA server and
// receives every unhandled exception of the program in its log.
//
// The program makes one hidden instance at start-up and a new one per
// opening. Closing stores the conversion type, stops the server and ends the
// window's listing, downloads and conversions at once; the engine, types,
// settings and frames go when the outermost running job of the window has
// returned. The log keeps its latest kMaxLogLines lines, each cut to
// kMaxLogLineChars, and follows its last line.
class TMain_f : public QDialog
{
    Q_OBJECT
public:
    // `host` is the main window's (never null): texts and settings come
    // through it. `makeParams` makes the settings object (tests give it
    // their folders); `dlna` is the DLNA layer (empty: the real server).
    explicit TMain_f(MainHost *host, QWidget *parent = nullptr,
                     std::function<TDefParams *()> makeParams = {}, DlnaHooks dlna = {});
    ~TMain_f() override;

    static constexpr int kFrameStep = 115;
    static constexpr int kMaxLogLines = 3000;
    static constexpr int kMaxLogLineChars = 2000;
    static const QString kCaption;

    void Converted(const QString &path);
    void LogProcEvent(const QString &AIdent, int ID);
    void GlobalExceptionHandler(const QString &senderClass, const QString &message);
    // The module's latest version from the maker's server: its first line,
    // controls removed, at most 100 characters; "" on any failure.
    QCoro::Task<QString> GetNewVersion(QString url);
    // The version file's address, or "" when no server address is set.
    QString versionAddress() const;

    // Handlers (public so tests can drive them as the controls do).
    QCoro::Task<> ButtonExecClick();
    // A frame for each record not listed yet, in their order, below the
    // earlier frames.
    void ListRecords(const QList<TListRecord *> &records);
    QCoro::Task<> DownloadItem(QObject *sender);
    QCoro::Task<> Button2Click();
    void DeleteItem(QObject *sender);
    void CheckBox1Click();
    void ComboBoxConvertTypeChange();
    void Button1Click();
    void cbDlnaStarOnBootClick();
    void cbRestarIfDownloadedClick();
    QCoro::Task<> bnResceanClick();
    QCoro::Task<> Button6Click();
    QCoro::Task<> Button3Click();
    QCoro::Task<> TmrUpdateTimer();
    void FormClose();

    TDefParams *DefParams() const { return m_params.get(); }
    TListProcessor *ListProcessor() const { return m_engine.get(); }
    TConversionTypes *ConversionTypes() const { return m_types.get(); }
    int ItemCounter() const { return m_itemCounter; }
    QList<TItemFrame_f *> frames() const;
    QString panelText(int index) const;
    bool closed() const { return m_closed; }
    int busy() const { return m_busy; }

    // Controls.
    QTabWidget *PageControlSetup = nullptr;
    QLineEdit *EditVideoUrl = nullptr;
    QPushButton *ButtonExec = nullptr;
    QComboBox *ComboBoxConvertType = nullptr;
    QPushButton *Button2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLineEdit *EditDestDir = nullptr;
    QPushButton *Button1 = nullptr;
    QCheckBox *cbDlnaStarOnBoot = nullptr;
    QCheckBox *cbRestarIfDownloaded = nullptr;
    QPushButton *bnRescean = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button3 = nullptr;
    QScrollArea *ScrDetais = nullptr;
    QPlainTextEdit *mmLog = nullptr;
    QWidget *sbProcessStatus = nullptr;
    QTimer *TmrUpdate = nullptr;

signals:
    void OnConverted(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape and reject() end the dialog without a close event.
    void done(int result) override;

private:
    // Keeps the window's contents (engine, records, frames) for a running
    // job; the last one out frees what a close left.
    class ContentsHold
    {
    public:
        explicit ContentsHold(TMain_f *window) : m_window(window) { ++m_window->m_busy; }
        ~ContentsHold()
        {
            if (m_window && --m_window->m_busy == 0 && m_window->m_closed)
                m_window->releaseContents();
        }
        ContentsHold(const ContentsHold &) = delete;
        ContentsHold &operator=(const ContentsHold &) = delete;

    private:
        QPointer<TMain_f> m_window; // the window may be gone when the job returns
    };

    void buildControls();
    void FormCreate();
    // Lays out the output folder and makes the types and the engine that
    // the window lacks; throws when the folder cannot be laid out.
    void setUpEngine(const QString &folder);
    // A folder the module can use: absolute, on one line, existing.
    static bool usableFolder(const QString &folder);
    // Reads and stores a setting; a failure is one log line naming the file.
    QString readSetting(const QString &key);
    void saveSetting(const QString &key, const QString &value);
    void reportSettingsProblem(int kind, const QString &path, const QString &reason);
    QString langText(const QString &key) const;
    void appendLog(const QString &text);
    void setPanel(int index, const QString &text);
    QCoro::Task<> restartDlna(bool announce);
    QCoro::Task<> stopDlna();
    bool dlnaInstalled() const;
    void releaseContents();
    void reportFailure(const char *where, const std::exception &e);
    TItemFrame_f *frameOf(QObject *control) const;
    void applySelectedType(TListRecord *record) const;
    QCoro::Task<> handleRecord(TListRecord *record, TItemFrame_f *frame);

    MainHost *m_host;
    std::function<TDefParams *()> m_makeParams;
    DlnaHooks m_dlna;
    QString m_workDir; // the module's work folder, kept past a close
    std::unique_ptr<TDefParams> m_params;
    std::unique_ptr<TConversionTypes> m_types;
    std::unique_ptr<TListProcessor> m_engine;
    QList<QPointer<TItemFrame_f>> FItemFrame_fList;
    QWidget *m_frameArea = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    QList<QLabel *> m_panels;
    int m_itemCounter = 0;
    int m_busy = 0;
    bool m_closed = false;
    bool m_logFollows = true; // the log shows its last line until the user scrolls up
};
