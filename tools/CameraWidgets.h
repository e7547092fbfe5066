#pragma once
#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class MainHost;
class MediaPlayer;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

// A titled panel that folds up to its title bar; the camera and the cable
// keep their settings on one.
class RollOut : public QWidget
{
    Q_OBJECT
public:
    RollOut(const QString &objectName, const QString &caption, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    bool isCollapsed() const;
    void setCollapsed(bool collapsed);

private:
    QToolButton *m_header;
    QWidget *m_content;
};

// The "Error consol": a small window that shows the player library's error
// messages as they come, titled in the chosen language each time it opens.
// `debug` is the window's "Error consol on" box: a player made while it is
// ticked reports here, and unticking it closes the console.
class ErrorConsole : public QPlainTextEdit
{
    Q_OBJECT
public:
    ErrorConsole(QWidget *owner, MainHost &host, QCheckBox *debug);
    void appendLine(const QString &line); // shows the window
    // Sends `player`'s error messages here when the box is ticked, and to
    // `watch` (when given) whether it is ticked or not; call before play().
    void attach(MediaPlayer &player, std::function<void(const QString &)> watch = {});

private:
    MainHost &m_host;
    QCheckBox *m_debug;
};

// Keeps a typed character in an edit only when `keep` says so. Control keys
// (Backspace, Delete, Ctrl+V ...) and keys without text always pass; a paste
// is not filtered, so the window checks the text again before use.
class KeyFilter : public QObject
{
    Q_OBJECT
public:
    KeyFilter(QWidget *edit, std::function<bool(QChar)> keep);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(QChar)> m_keep;
};

// The group of an RTP address: "<side> ip address:" and "<side> port:" with
// their edits, named by the caller.
struct AddressGroup
{
    QGroupBox *box = nullptr;
    QLineEdit *ip = nullptr;
    QLineEdit *port = nullptr;
};
AddressGroup makeAddressGroup(const QString &title, const QString &side, const QString &groupName,
                              const QString &ipName, const QString &portName, QWidget *parent);

// The player tool row of the camera and the cable: text buttons, then
// " Volume:" and the volume slider (0 to 150). `parent` owns the controls,
// `add` puts each in its place (a tool bar, a row layout) in order.
struct ToolRowButton
{
    QToolButton **button;
    const char *name;
    QString caption;
};
QSlider *addPlayerToolRow(QWidget *parent, const std::function<void(QWidget *)> &add,
                          const QList<ToolRowButton> &buttons, const QString &sliderName);

// The red line under the tool bar that says why nothing shows or records;
// hidden until there is something to say.
QLabel *makeNoticeLabel(const QString &objectName, QWidget *parent);
