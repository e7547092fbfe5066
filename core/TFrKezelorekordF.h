#pragma once
#include <QFrame>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

// One item of the conversion list: the file's details, the encoder's latest
// output, a busy indicator, a done marker, its own buttons and a small
// preview player.
class TFrKezelorekordF : public QFrame
{
    Q_OBJECT
public:
    explicit TFrKezelorekordF(QWidget *parent = nullptr);
    ~TFrKezelorekordF() override;

    QString SourcePath;
    QString ConvertedPath;
    QString CommandTemplate;
    bool ItemFinished = false;
    // Set while the conversion engine runs this item. Clearing the list must
    // not free a busy frame: it hides it and drops it from the list, and the
    // engine frees it (deleteLater) when its run is over.
    bool Busy = false;

    void StartProgress(); // busy indicator at 0, ticking
    void KeszProgress();  // busy indicator at 0, still

    // controls
    QTreeWidget *ListView1 = nullptr;
    QPlainTextEdit *log = nullptr;
    QPushButton *BtDelRecord = nullptr, *BtKonvertal = nullptr, *BtOsszehasonlit = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QWidget *PanelVideoDisplay = nullptr;
    QLabel *Image1 = nullptr; // done marker
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton4 = nullptr,
                *ToolButton3 = nullptr;
    QSlider *TrackBar1 = nullptr;

public slots:
    void Timer1Timer();

private:
    void buildFrame();
};
