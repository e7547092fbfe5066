/*
 * Small pieces shared by the camera windows. RollOut is a section that a checkable header opens
 * and closes. ErrorConsole is a tool window that collects a player's library log. KeyFilter drops
 * refused typed characters. The builders make the address group, the player tool row and a hidden
 * red notice. Every widget the builders make is parented to the widget passed in, so Qt deletes it
 * with that widget; callers only lay them out. ErrorConsole::attach reads the debug box once per
 * player, so it must run after the box has its state for that player.
 */
#include "tools/CameraWidgets.h"

#include "common/MediaPlayer.h"
#include "core/MainHost.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

RollOut::RollOut(const QString &objectName, const QString &caption, QWidget *parent)
    : QWidget(parent), m_header(new QToolButton(this)), m_content(new QWidget(this))
{
    setObjectName(objectName);
    m_header->setObjectName(objectName + QStringLiteral("_header"));
    m_header->setText(caption);
    m_header->setCheckable(true);
    // The section starts open: header checked, arrow down, content visible.
    m_header->setChecked(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_content);
    // A checked header means open; this keeps the content and the arrow in step when the user
    // clicks.
    connect(m_header, &QToolButton::toggled, this, [this](bool open) {
        m_content->setVisible(open);
        m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
}

bool RollOut::isCollapsed() const { return !m_header->isChecked(); }

void RollOut::setCollapsed(bool collapsed)
{
    // setChecked emits toggled only on a change, so the content and arrow are also set directly.
    // This makes them match even when the state is unchanged.
    m_header->setChecked(!collapsed);
    m_content->setVisible(!collapsed);
    m_header->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
}

ErrorConsole::ErrorConsole(QWidget *owner, MainHost &host, QCheckBox *debug)
    : QPlainTextEdit(owner), m_host(host), m_debug(debug)
{
    setObjectName(QStringLiteral("ErrorConsole"));
    // As a Qt::Tool it is its own window over the owner. WA_ShowWithoutActivating keeps it from
    // taking focus from the form when a line pops it up.
    setWindowFlags(Qt::Tool);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setReadOnly(true);
    // Beyond 2000 lines the oldest blocks are dropped.
    setMaximumBlockCount(2000);
    resize(520, 220);
    connect(m_debug, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking hides the console, but ticking does not show it; the next line does.
        if (!on)
            hide();
    });
}

void ErrorConsole::appendLine(const QString &line)
{
    // Trimming removes the trailing newline and spaces of a library line.
    appendPlainText(line.trimmed());
    if (!isVisible()) {
        // The caption is looked up only when the console comes into view.
        setWindowTitle(m_host.LangText(QStringLiteral("ErrorConsoleCaption")));
        show();
    }
}

void ErrorConsole::attach(MediaPlayer &player, std::function<void(const QString &)> watch)
{
    // The state is captured by value, so ticking the box later does not send this player's lines
    // to the console.
    const bool shown = m_debug->isChecked(); // as it was when the player was made
    // With no display and no watcher, no log callback is set at all.
    if (!shown && !watch)
        return;
    // Through the QPointer, a line that arrives after the console is gone still reaches the
    // watcher but is not appended.
    QPointer<ErrorConsole> sink(this);
    player.setErrorLog(this, [sink, shown, watch = std::move(watch)](const QString &line) {
        if (watch)
            watch(line);
        if (shown && sink)
            sink->appendLine(line);
    });
}

KeyFilter::KeyFilter(QWidget *edit, std::function<bool(QChar)> keep)
    : QObject(edit), m_keep(std::move(keep))
{
    edit->installEventFilter(this);
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Only the first character of the key's text is judged. Keys with no text, such as arrows
        // or modifiers, always pass. Returning true swallows the key press.
        if (!text.isEmpty() && !m_keep(text.at(0)))
            return true; // discarded
    }
    return QObject::eventFilter(watched, event);
}

AddressGroup makeAddressGroup(const QString &title, const QString &side, const QString &groupName,
                              const QString &ipName, const QString &portName, QWidget *parent)
{
    AddressGroup g;
    g.box = new QGroupBox(title, parent);
    g.box->setObjectName(groupName);
    auto *row = new QHBoxLayout(g.box);
    g.ip = new QLineEdit(g.box);
    g.ip->setObjectName(ipName);
    g.port = new QLineEdit(g.box);
    g.port->setObjectName(portName);
    // The side text starts each caption: "Local" gives "Local ip address:" and "Local port:".
    row->addWidget(new QLabel(side + QStringLiteral(" ip address:"), g.box));
    row->addWidget(g.ip);
    row->addWidget(new QLabel(side + QStringLiteral(" port:"), g.box));
    row->addWidget(g.port);
    return g;
}

QSlider *addPlayerToolRow(QWidget *parent, const std::function<void(QWidget *)> &add,
                          const QList<ToolRowButton> &buttons, const QString &sliderName)
{
    // Each button is written through its pointer into the caller's member. add places the widgets
    // in order: buttons, volume label, slider.
    for (const ToolRowButton &b : buttons) {
        *b.button = new QToolButton(parent);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        (*b.button)->setText(b.caption);
        add(*b.button);
    }
    add(new QLabel(QStringLiteral(" Volume:"), parent));
    auto *volume = new QSlider(Qt::Horizontal, parent);
    volume->setObjectName(sliderName);
    volume->setRange(0, 150);
    // The volume runs from 0 to 150 and starts at 0.
    volume->setValue(0);
    volume->setToolTip(QStringLiteral("volume"));
    volume->setMaximumWidth(160);
    add(volume);
    return volume;
}

QLabel *makeNoticeLabel(const QString &objectName, QWidget *parent)
{
    auto *notice = new QLabel(parent);
    notice->setObjectName(objectName);
    notice->setStyleSheet(QStringLiteral("color: red;"));
    notice->setWordWrap(true);
    // The notice stays hidden until the caller gives it text and shows it.
    notice->setVisible(false);
    return notice;
}
