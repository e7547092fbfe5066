#include "tools/TFormCamCableF.h"

#include "common/Application.h"
#include "common/DialogService.h"
#include "common/PlayerPanel.h"
#include "common/SettingsBinding.h"
#include "core/MainHost.h"
#include "tools/CameraCommands.h"
#include "tools/CameraWidgets.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kVolumeKey = QStringLiteral("TrackBarRecorderCable->Position");
constexpr int kShownTicks = 6; // controls stay through this tick, go from the next
constexpr int kNoStreamTicks = 20; // ticks without a picture before the red notice says why
} // namespace

TFormCamCableF::TFormCamCableF(MainHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    buildWindow();
    FormCreate();
}

TFormCamCableF::~TFormCamCableF()
{
    Timer1->stop();
    m_player.reset(); // stopped and released before the panel goes
}

void TFormCamCableF::buildWindow()
{
    setObjectName(QStringLiteral("FormCamCableF"));
    setWindowTitle(QStringLiteral("Virtual Video Cable"));
    setFixedSize(640, 520); // a single fixed border
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    JvRollOut1 = new RollOut(QStringLiteral("JvRollOut1"), QStringLiteral("Video Source configuration"), this);
    column->addWidget(JvRollOut1);
    eszkozp1 = new QWidget(JvRollOut1->content());
    eszkozp1->setObjectName(QStringLiteral("eszkozp1"));
    auto *inside = new QVBoxLayout(JvRollOut1->content());
    inside->setContentsMargins(2, 2, 2, 2);
    inside->addWidget(eszkozp1);
    auto *settings = new QVBoxLayout(eszkozp1);
    const AddressGroup local = makeAddressGroup(QStringLiteral("Incoming Rtp Network Stream"), QStringLiteral("Local"),
                                                QStringLiteral("GroupBoxIncoming"), QStringLiteral("EditLocalIp"),
                                                QStringLiteral("EditLocalPort"), eszkozp1);
    GroupBoxIncoming = local.box;
    EditLocalIp = local.ip;
    EditLocalPort = local.port;
    settings->addWidget(GroupBoxIncoming);
    CheckBoxDebug = new QCheckBox(QStringLiteral("Error consol on"), eszkozp1);
    CheckBoxDebug->setObjectName(QStringLiteral("CheckBoxDebug"));
    settings->addWidget(CheckBoxDebug);
    JvRollOut1->setCollapsed(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    const auto addToRow = [bar](QWidget *w) { bar->addWidget(w); };
    const QList<ToolRowButton> buttons = {{&ToolButton1, "ToolButton1", QStringLiteral("Play")},
                                          {&ToolButton2, "ToolButton2", QStringLiteral("Stop")}};
    TrackBarRecorderCable = addPlayerToolRow(Panel1, addToRow, buttons, QStringLiteral("TrackBarRecorderCable"));
    bar->addStretch(1);
    column->addWidget(Panel1);
    // Says that it waits for the stream, or why nothing shows; the
    // camera's failure notice looks the same.
    Notice = makeNoticeLabel(QStringLiteral("Notice"), this);
    column->addWidget(Notice);

    Panel2 = new PlayerPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    column->addWidget(Panel2, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    console = new ErrorConsole(this, m_host, CheckBoxDebug);

    new KeyFilter(EditLocalPort, &CameraCommands::numberKey); // EditLocalPortKeyPress
    new KeyFilter(EditLocalIp, &CameraCommands::addressKey);  // EditLocalIpKeyPress
    for (QWidget *w : {eszkozp1, Panel1, static_cast<QWidget *>(Panel2)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    connect(ToolButton1, &QToolButton::clicked, this,
            [this] { guarded("ToolButton1Click", [this] { ToolButton1Click(); }); });
    connect(ToolButton2, &QToolButton::clicked, this,
            [this] { guarded("ToolButton2Click", [this] { ToolButton2Click(); }); });
    connect(Timer1, &QTimer::timeout, this, &TFormCamCableF::Timer1Timer);
    connect(this, &QDialog::finished, this, &TFormCamCableF::FormClose);
}

void TFormCamCableF::FormCreate()
{
    using B = SettingBinding;
    QList<B> table;
    table << B{QStringLiteral("EditLocalPort->Text"), EditLocalPort, B::Text}
          << B{QStringLiteral("EditLocalIp->Text"), EditLocalIp, B::Text}
          // written only while playing (TrackBarRecorderCableChange)
          << B{kVolumeKey, TrackBarRecorderCable, B::Position, 0, {}, false};
    restoreBindings([this](const QString &key) { return m_host.ReadSetting(key); }, table);
    storeBindings(this, [this](const QString &key, const QString &value) { m_host.WriteSetting(key, value); },
                  table);
    connect(TrackBarRecorderCable, &QSlider::valueChanged, this,
            &TFormCamCableF::TrackBarRecorderCableChange);
}

void TFormCamCableF::StartCablePlayer(bool play)
{
    if (m_player && !play) {
        m_player->stop();
        return;
    }
    m_player.reset();
    // No player on a location such as "rtp://:" (Play refuses it with a message).
    if (!CameraCommands::isIpv4Address(EditLocalIp->text()) || !CameraCommands::isPort(EditLocalPort->text()))
        return;
    const QStringList &args = CheckBoxDebug->isChecked() ? PlayerArgs::kWithLogger : PlayerArgs::kQuiet;
    m_player = mediaPlayers().create(
        args, MediaSource::location(CameraCommands::cableLocation(EditLocalIp->text(), EditLocalPort->text())));
    if (!m_player)
        return;
    console->attach(*m_player);
    // Mouse moves over the video reach the panel, which keeps the controls up.
    m_player->setInputToPanel();
    Panel2->bind(*m_player);
    if (play) {
        m_player->play();
        m_player->setVolume(TrackBarRecorderCable->value());
    }
}

void TFormCamCableF::ToolButton1Click()
{
    // A pasted text passes the key filters: the location is checked here.
    if (!CameraCommands::isIpv4Address(EditLocalIp->text()) || !CameraCommands::isPort(EditLocalPort->text())) {
        dialogs().message(this, m_host.LangText(QStringLiteral("CableAddress")));
        return;
    }
    IdleTicks = 0;
    m_pictureShown = false;
    m_waitTicks = 0;
    // An RTP player says it plays with no sender at all: until its first
    // picture the controls stay and the notice says what it waits for.
    showNotice(m_host.LangText(QStringLiteral("CableWaiting")).arg(EditLocalIp->text(), EditLocalPort->text()),
               false);
    Timer1->start();
    StartCablePlayer(true);
}

void TFormCamCableF::ToolButton2Click()
{
    IdleTicks = 0;
    showControls(true);
    Timer1->stop();
    StartCablePlayer(false);
    if (m_waitNoticeShown)
        Notice->setVisible(false); // it waits no more
}

void TFormCamCableF::FormClose()
{
    IdleTicks = 0;
    Timer1->stop();
    StartCablePlayer(false);
    if (m_waitNoticeShown)
        Notice->setVisible(false);
}

void TFormCamCableF::TrackBarRecorderCableChange()
{
    if (!m_player || m_player->isPlaying() != 1)
        return;
    m_host.WriteSetting(kVolumeKey, QString::number(TrackBarRecorderCable->value()));
    m_player->setVolume(TrackBarRecorderCable->value());
}

bool TFormCamCableF::showsStream() const
{
    return m_player && !m_player->failed() && m_player->isPlaying() == 1 && m_pictureShown;
}

void TFormCamCableF::showNotice(const QString &text, bool alarm)
{
    Notice->setText(text);
    Notice->setStyleSheet(alarm ? QStringLiteral("color: red;") : QString());
    Notice->setVisible(true);
    m_waitNoticeShown = !alarm;
}

void TFormCamCableF::watchForPicture()
{
    if (m_pictureShown)
        return;
    if (!m_player || m_player->failed()) {
        const QString failed = m_host.LangText(QStringLiteral("CableOpenFailed"));
        if (Notice->isHidden() || Notice->text() != failed)
            showNotice(failed, true);
        return;
    }
    // The library makes a video output for the first picture it decodes.
    if (m_player->isPlaying() == 1 && m_player->hasVideoOutput()) {
        m_pictureShown = true;
        Notice->setVisible(false);
        m_waitNoticeShown = false;
    } else if (++m_waitTicks > kNoStreamTicks) {
        // Silence, or packets that give no picture (a sender of another
        // payload than the camera's MPEG-TS); what comes later updates it.
        const QString key = m_player->inputArrived() ? QStringLiteral("CableNoPicture")
                                                     : QStringLiteral("CableNoStream");
        const QString text = m_host.LangText(key).arg(EditLocalIp->text(), EditLocalPort->text());
        if (Notice->isHidden() || Notice->text() != text)
            showNotice(text, true);
    }
}

void TFormCamCableF::Timer1Timer()
{
    watchForPicture();
    ++IdleTicks;
    // Until a picture shows the controls stay: hidden, they would leave a
    // borderless black box.
    const bool shown = IdleTicks <= kShownTicks || !showsStream();
    if (!shown && Panel1->isVisible())
        m_cursorAtHide = QCursor::pos();
    showControls(shown);
    setBordered(shown);
}

void TFormCamCableF::showControls(bool shown)
{
    JvRollOut1->setVisible(shown);
    Panel1->setVisible(shown);
}

bool TFormCamCableF::bordered() const { return !windowFlags().testFlag(Qt::FramelessWindowHint); }

void TFormCamCableF::setBordered(bool bordered)
{
    if (bordered == this->bordered())
        return;
    const bool wasVisible = isVisible();
    const QPoint at = pos();
    setWindowFlag(Qt::FramelessWindowHint, !bordered); // hides the window
    ++m_flagChanges;
    move(at); // stays where it was rather than centred again
    if (wasVisible)
        show();
    // A window that changed its flags may have a new native window.
    if (m_player && Panel2->boundWindow() != 0 && Panel2->winId() != Panel2->boundWindow())
        Panel2->bind(*m_player);
}

void TFormCamCableF::eszkozp1MouseActivate() { IdleTicks = 0; }
void TFormCamCableF::Panel1MouseActivate() { IdleTicks = 0; }
void TFormCamCableF::Panel2MouseActivate() { IdleTicks = 0; }
void TFormCamCableF::Panel2MouseMove() { IdleTicks = 0; }

void TFormCamCableF::Panel1MouseMove()
{
    IdleTicks = 0;
    showControls(true);
}

void TFormCamCableF::Panel1MouseLeave()
{
    IdleTicks = 0;
    showControls(true);
}

void TFormCamCableF::Panel2MouseEnter()
{
    IdleTicks = 0;
    showControls(true);
    setBordered(true);
}

void TFormCamCableF::Panel2MouseLeave()
{
    IdleTicks = 0;
    showControls(true);
    setBordered(true);
}

void TFormCamCableF::Panel2MouseDown()
{
    IdleTicks = 0;
    showControls(true);
    setBordered(true);
}

bool TFormCamCableF::eventFilter(QObject *watched, QEvent *event)
{
    QEvent::Type type = event->type();
    // Hiding the controls or re-showing the window under a resting cursor
    // sends enter, leave and move events of its own: only a cursor that
    // moved since the controls went is mouse activity.
    if ((type == QEvent::Enter || type == QEvent::Leave || type == QEvent::MouseMove)
        && QCursor::pos() == m_cursorAtHide)
        type = QEvent::None;
    if (watched == eszkozp1) {
        if (type == QEvent::MouseButtonPress)
            eszkozp1MouseActivate();
    } else if (watched == Panel1) {
        if (type == QEvent::MouseButtonPress)
            Panel1MouseActivate();
        else if (type == QEvent::MouseMove)
            Panel1MouseMove();
        else if (type == QEvent::Leave)
            Panel1MouseLeave();
    } else if (watched == Panel2) {
        // A press both activates and is a mouse-down, as on the classic panel.
        if (type == QEvent::MouseButtonPress) {
            Panel2MouseActivate();
            Panel2MouseDown();
        } else if (type == QEvent::MouseMove) {
            Panel2MouseMove();
        } else if (type == QEvent::Enter) {
            Panel2MouseEnter();
        } else if (type == QEvent::Leave) {
            Panel2MouseLeave();
        }
    }
    return QDialog::eventFilter(watched, event);
}
