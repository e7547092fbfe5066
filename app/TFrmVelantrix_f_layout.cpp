// The main window's controls and their places.
#include "app/TFrmVelantrix_f.h"

#include "app/Styles.h"

#include "common/Named.h"
#include "common/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A drop-down list at least as wide as its widest row needs in the look in
// use: each look pads the text in its own way, so the room is measured the
// way the list draws its text (the edit field, less a pixel on each side).
class RowFittingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    QSize sizeHint() const override
    {
        QSize hint = QComboBox::sizeHint();
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.rect = QRect(QPoint(0, 0), hint);
        const int room =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width() - 2;
        const int widest = widestRow();
        if (room < widest)
            hint.rwidth() += widest - room;
        return hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int widestRow() const
    {
        // The rows are filled once; measured again when they or the font change.
        if (m_measuredRows != count() || m_measuredFont != font()) {
            m_widest = 0;
            for (int row = 0; row < count(); ++row)
                m_widest = qMax(m_widest, fontMetrics().horizontalAdvance(itemText(row)));
            m_measuredRows = count();
            m_measuredFont = font();
        }
        return m_widest;
    }
    mutable int m_widest = 0;
    mutable int m_measuredRows = -1;
    mutable QFont m_measuredFont;
};

// A group box wide enough for its title as well as its contents.
class TitleFittingGroupBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;
    QSize sizeHint() const override
    {
        QSize hint = QGroupBox::sizeHint();
        hint.setWidth(qMax(hint.width(), groupTitleWidth(this)));
        return hint;
    }
    QSize minimumSizeHint() const override
    {
        QSize hint = QGroupBox::minimumSizeHint();
        hint.setWidth(qMax(hint.width(), groupTitleWidth(this)));
        return hint;
    }
};

QComboBox *dropDownList(const char *name, QWidget *parent)
{
    auto *c = new RowFittingComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    // Wide enough for the longest row, so no value is cut into another one.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMinimumContentsLength(0);
    c->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return c;
}

} // namespace

void TFrmVelantrix_f::buildFrame()
{
    setWindowTitle(QStringLiteral("ZuvoVideoConverter " ZVC_VERSION));
    setAcceptDrops(false);

    // ---- menu ----
    MainMenu1 = named<QMenuBar>("MainMenu1", this);
    setMenuBar(MainMenu1);
    languages1 = named<QMenu>("languages1", QStringLiteral("\u200B\u200Blanguages"), MainMenu1);
    HUN = named<QAction>("HUN", QStringLiteral("Magyar"), this);
    ENG = named<QAction>("ENG", QStringLiteral("English"), this);
    Romanian1 = named<QAction>("Romanian1", QStringLiteral("Roman"), this);
    languages1->addActions({HUN, ENG, Romanian1});
    MainMenu1->addMenu(languages1);
    DirectShowStream1 = named<QMenu>("DirectShowStream1", QStringLiteral("DirectShow && Stream"), MainMenu1);
    CamRecStream1 = named<QAction>("CamRecStream1", QStringLiteral("Cam Rec && Stream"), this);
    VCamCable1 = named<QAction>("VCamCable1", QStringLiteral("VCam Cable"), this);
    DirectShowStream1->addActions({CamRecStream1, VCamCable1});
    MainMenu1->addMenu(DirectShowStream1);
    ToolButton5 = named<QAction>("ToolButton5", this);
    MainMenu1->addAction(ToolButton5);
    ToolButton3 = named<QAction>("ToolButton3", this);
    MainMenu1->addAction(ToolButton3);
    DonateZuvoVideoConverter1 = named<QMenu>("DonateZuvoVideoConverter1", QStringLiteral("    Donate    "), MainMenu1);
    DonateZuvoVideoConverter2 = named<QAction>("DonateZuvoVideoConverter2", QStringLiteral("Donate  ZuvoVideoConverter"), this);
    DonateZuvoVideoConverter1->addAction(DonateZuvoVideoConverter2);
    MainMenu1->addMenu(DonateZuvoVideoConverter1);
    ToolButton4 = named<QAction>("ToolButton4", this);
    MainMenu1->addAction(ToolButton4);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    setCentralWidget(central);

    // ---- tool bar ----
    PnFelso = named<QWidget>("PnFelso", central);
    auto *topLayout = new QHBoxLayout(PnFelso);
    topLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = named<QToolBar>("ToolBar1", PnFelso);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    auto toolButton = [&](QToolButton *&b, const char *name, const QString &caption,
                          const char *icon) {
        b = named<QToolButton>(name, ToolBar1);
        b->setText(caption);
        b->setIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumSize(80, 36);
        ToolBar1->addWidget(b);
    };
    toolButton(ToolButton1, "ToolButton1", QString(), "import.png");
    toolButton(Konvertal, "Konvertal", QString(), "convert.png");
    toolButton(ToolButton2, "ToolButton2", QString(), "abort.png");
    toolButton(ToolButton6, "ToolButton6", QString(), "again.png");
    toolButton(ToolButton7, "ToolButton7", QString(), "clear.png");
    ToolBar1->addSeparator();
    toolButton(BtDvdRip, "BtDvdRip", QStringLiteral("dvd rip"), "dvd.png");
    ToolBar1->addSeparator();
    toolButton(ToolButton9, "ToolButton9", QStringLiteral("Video Editor"), "editor.png");
    ToolBar1->addSeparator();
    toolButton(ToolButton12, "ToolButton12", QStringLiteral("YouTube downloader"), "download.png");
    ToolBar1->addSeparator();
    topLayout->addWidget(ToolBar1);
    centralLayout->addWidget(PnFelso);

    // ---- settings tabs ----
    PnKozep = named<QWidget>("PnKozep", central);
    auto *middle = new QVBoxLayout(PnKozep);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    Panel1 = named<QWidget>("Panel1", PnKozep);
    // 135 high, or as high as its settings need in the font in use
    Panel1->setMinimumHeight(135);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = named<QTabWidget>("PageControl1", Panel1);
    panel1Layout->addWidget(PageControl1);
    TabSheet1 = named<QWidget>("TabSheet1");
    RendszerBeallitasok = named<QWidget>("RendszerBeallitasok");
    TabSheet2 = named<QWidget>("TabSheet2");
    expert = named<QWidget>("expert");
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(RendszerBeallitasok, QString());
    PageControl1->addTab(TabSheet2, QString());
    PageControl1->addTab(expert, QStringLiteral("expert"));
    PageControl1->setCurrentIndex(0);

    // conversion tab
    auto *convLayout = new QHBoxLayout(TabSheet1);
    convLayout->setContentsMargins(2, 2, 2, 2);
    convLayout->setSpacing(3);
    GroupBox1 = named<TitleFittingGroupBox>("GroupBox1", TabSheet1);
    auto *g1 = new QGridLayout(GroupBox1);
    g1->setContentsMargins(4, 2, 4, 2);
    g1->setVerticalSpacing(2);
    CmbVideoBeallitas = dropDownList("CmbVideoBeallitas", GroupBox1);
    CmbVideoBeallitas->addItem(QStringLiteral("-- Audio  & Video Codecs --"));
    CmbVideoBeallitas->setStyleSheet(QStringLiteral("QComboBox { background: #3a3a3a; color: white; }"));
    g1->addWidget(CmbVideoBeallitas, 0, 0, 1, 6);
    Label8 = named<QLabel>("Label8", GroupBox1);
    CbFps = dropDownList("CbFps", GroupBox1);
    Label3 = named<QLabel>("Label3", GroupBox1);
    vbr = dropDownList("vbr", GroupBox1);
    Label4 = named<QLabel>("Label4", GroupBox1);
    CbSampler = dropDownList("CbSampler", GroupBox1);
    // the row of frame rate, video bitrate and output size
    g1->addWidget(Label8, 1, 0);
    g1->addWidget(CbFps, 1, 1);
    g1->addWidget(Label3, 1, 2);
    g1->addWidget(vbr, 1, 3);
    g1->addWidget(Label4, 1, 4);
    g1->addWidget(CbSampler, 1, 5);
    Label11 = named<QLabel>("Label11", QStringLiteral("Rotate video:"), GroupBox1);
    ComboBoxRotate = dropDownList("ComboBoxRotate", GroupBox1);
    ComboBoxRotate->addItem(QStringLiteral("No rotation"));
    ComboBoxRotate->setStyleSheet(QStringLiteral("QComboBox { background: #3a3a3a; color: white; }"));
    // then the rotation row
    g1->addWidget(Label11, 2, 0, 1, 2);
    g1->addWidget(ComboBoxRotate, 2, 2, 1, 4);
    for (int column : {1, 3, 5})
        g1->setColumnStretch(column, 1);
    convLayout->addWidget(GroupBox1, 3);

    GroupBox2 = named<TitleFittingGroupBox>("GroupBox2", TabSheet1);
    auto *g2 = new QGridLayout(GroupBox2);
    g2->setContentsMargins(4, 2, 4, 2);
    g2->setVerticalSpacing(2);
    Label1 = named<QLabel>("Label1", GroupBox2);
    bitrate = dropDownList("bitrate", GroupBox2);
    Label2 = named<QLabel>("Label2", GroupBox2);
    sample = dropDownList("sample", GroupBox2);
    Label6 = named<QLabel>("Label6", QStringLiteral("Filters"), GroupBox2);
    CmbBastBoost = dropDownList("CmbBastBoost", GroupBox2);
    // bitrate and sample rate side by side, the (wide) filter list below
    g2->addWidget(Label1, 0, 0);
    g2->addWidget(bitrate, 0, 1);
    g2->addWidget(Label2, 0, 2);
    g2->addWidget(sample, 0, 3);
    g2->addWidget(Label6, 1, 0);
    g2->addWidget(CmbBastBoost, 1, 1, 1, 3);
    g2->setRowStretch(2, 1);
    g2->setColumnStretch(1, 1);
    g2->setColumnStretch(3, 1);
    convLayout->addWidget(GroupBox2, 2);

    GroupBox3 = named<TitleFittingGroupBox>("GroupBox3", TabSheet1);
    auto *g3 = new QGridLayout(GroupBox3);
    g3->setContentsMargins(4, 2, 4, 2);
    g3->setVerticalSpacing(2);
    Label5 = named<QLabel>("Label5", GroupBox3);
    CbDaeabol = dropDownList("CbDaeabol", GroupBox3);
    CbDaeabol->addItem(QStringLiteral("none"));
    Label9 = named<QLabel>("Label9", GroupBox3);
    g3->addWidget(Label5, 0, 0);
    g3->addWidget(CbDaeabol, 0, 1);
    g3->addWidget(Label9, 0, 2);
    GroupBoxCutVideo = named<TitleFittingGroupBox>("GroupBoxCutVideo", GroupBox3);
    auto *cut = new QHBoxLayout(GroupBoxCutVideo);
    cut->setContentsMargins(2, 0, 2, 0);
    SpeedButton2 = named<QToolButton>("SpeedButton2", GroupBoxCutVideo);
    SpeedButton2->setText(QStringLiteral("?"));
    CheckBoxCutting = named<QCheckBox>("CheckBoxCutting", GroupBoxCutVideo);
    Label1StartCut = named<QLabel>("Label1StartCut", QStringLiteral("Start:"), GroupBoxCutVideo);
    EditStartCut = named<QLineEdit>("EditStartCut", GroupBoxCutVideo);
    EditStartCut->setAlignment(Qt::AlignRight);
    EditStartCut->setMaximumWidth(48);
    Label1EndCut = named<QLabel>("Label1EndCut", QStringLiteral("Length:"), GroupBoxCutVideo);
    EditEndCut = named<QLineEdit>("EditEndCut", GroupBoxCutVideo);
    EditEndCut->setAlignment(Qt::AlignRight);
    EditEndCut->setMaximumWidth(48);
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton2), static_cast<QWidget *>(CheckBoxCutting),
                       static_cast<QWidget *>(Label1StartCut), static_cast<QWidget *>(EditStartCut),
                       static_cast<QWidget *>(Label1EndCut), static_cast<QWidget *>(EditEndCut)})
        cut->addWidget(w);
    g3->addWidget(GroupBoxCutVideo, 1, 0, 1, 3);
    convLayout->addWidget(GroupBox3, 2);

    GroupBox4 = named<TitleFittingGroupBox>("GroupBox4", TabSheet1);
    auto *g4 = new QGridLayout(GroupBox4);
    g4->setContentsMargins(4, 2, 4, 2);
    ChBKeplopas = named<QCheckBox>("ChBKeplopas", GroupBox4);
    EdKeplopas = named<QLineEdit>("EdKeplopas", QStringLiteral("10"), GroupBox4);
    EdKeplopas->setMaximumWidth(48);
    Label10 = named<QLabel>("Label10", GroupBox4);
    g4->addWidget(ChBKeplopas, 0, 0, 1, 2);
    g4->addWidget(EdKeplopas, 1, 0);
    g4->addWidget(Label10, 1, 1);
    convLayout->addWidget(GroupBox4, 1);

    // output place tab
    auto *placeLayout = new QHBoxLayout(RendszerBeallitasok);
    RbKonvertaltMappa = new RadioGroup(QStringLiteral("RbKonvertaltMappa"), 1, RendszerBeallitasok);
    RbKonvertaltMappa->setItems({QString(), QString()});
    RbKonvertaltMappa->setItemIndex(0);
    placeLayout->addWidget(RbKonvertaltMappa);
    auto *folderBox = new QVBoxLayout;
    TeMyVideoDir = named<QLineEdit>("TeMyVideoDir", RendszerBeallitasok);
    Button5 = named<QPushButton>("Button5", RendszerBeallitasok);
    folderBox->addWidget(TeMyVideoDir);
    folderBox->addWidget(Button5, 0, Qt::AlignLeft);
    placeLayout->addLayout(folderBox, 1);

    // logo tab
    auto *logoLayout = new QHBoxLayout(TabSheet2);
    Logo = new RadioGroup(QStringLiteral("Logo"), 1, TabSheet2);
    Logo->setItems({QString(), QString()});
    Logo->setItemIndex(0);
    logoLayout->addWidget(Logo);
    auto *logoBox = new QVBoxLayout;
    EdLogoPath = named<QLineEdit>("EdLogoPath", TabSheet2);
    EdLogoPath->setReadOnly(true);
    auto *logoButtons = new QHBoxLayout;
    Button6 = named<QPushButton>("Button6", TabSheet2);
    SpeedButton1 = named<QToolButton>("SpeedButton1", TabSheet2);
    SpeedButton1->setText(QStringLiteral("?"));
    logoButtons->addWidget(Button6);
    logoButtons->addWidget(SpeedButton1);
    logoButtons->addStretch();
    logoBox->addWidget(EdLogoPath);
    logoBox->addLayout(logoButtons);
    logoLayout->addLayout(logoBox, 1);
    Image2 = named<QLabel>("Image2", TabSheet2);
    Image2->setFixedSize(98, 73);
    Image2->setScaledContents(true);
    Image2->setFrameShape(QFrame::Box);
    Image2->setMouseTracking(true);
    logoLayout->addWidget(Image2);

    // expert tab
    auto *expertLayout = new QGridLayout(expert);
    LbExpert1 = named<QLabel>("LbExpert1", expert);
    ChEnabledExpertMode = named<QCheckBox>("ChEnabledExpertMode", QStringLiteral("enable expert mode"), expert);
    TeExpertcmd = named<QLineEdit>("TeExpertcmd", expert);
    LbOutputFormat = named<QLabel>("LbOutputFormat", expert);
    EdExpertExtens = named<QLineEdit>("EdExpertExtens", expert);
    EdExpertExtens->setMaximumWidth(80);
    LbExpertExample = named<QLabel>("LbExpertExample",
        QStringLiteral("Example:  -y -i <input_file>  -vcodec mpeg4 -b 900k -r 25 -acodec libfaac -ab 128k -ar 44100 -ac 2 -s 320x200  <output_file> "),
        expert);
    LbExpertExample->setTextFormat(Qt::PlainText);
    LbExpert1->setTextFormat(Qt::PlainText);
    expertLayout->addWidget(LbExpert1, 0, 0, 1, 3);
    expertLayout->addWidget(ChEnabledExpertMode, 1, 0);
    expertLayout->addWidget(LbOutputFormat, 1, 1, Qt::AlignRight);
    expertLayout->addWidget(EdExpertExtens, 1, 2);
    expertLayout->addWidget(TeExpertcmd, 2, 0, 1, 3);
    expertLayout->addWidget(LbExpertExample, 3, 0, 1, 3);

    middle->addWidget(Panel1);

    // ---- list area ----
    Panel2 = named<QWidget>("Panel2", PnKozep);
    auto *panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = named<QScrollArea>("ScrollBox1", Panel2);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setAcceptDrops(true);
    listArea = named<QWidget>("ScrollBox1Contents");
    listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(1);
    Image1 = named<QLabel>("Image1", listArea);
    Image1->setScaledContents(true);
    Image1->setMinimumSize(1, 1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/banner.png")));
    listLayout->addWidget(Image1, 1);
    ScrollBox1->setWidget(listArea);
    panel2Layout->addWidget(ScrollBox1);
    middle->addWidget(Panel2, 1);
    centralLayout->addWidget(PnKozep, 1);

    PnAlso = named<QWidget>("PnAlso", central);
    new QVBoxLayout(PnAlso);
    PnAlso->hide();
    centralLayout->addWidget(PnAlso);

    // ---- status bar ----
    StatusBar1 = named<QStatusBar>("StatusBar1", this);
    setStatusBar(StatusBar1);
    // 160, 160 and 400 wide at least; fitStatusAndToolBar() widens the two
    // counts for the language's texts, and the file in process takes the rest.
    const int widths[3] = {160, 160, 400};
    for (int i = 0; i < 3; ++i) {
        statusPanels[i] = new QLabel(StatusBar1);
        statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels[i]->setTextFormat(Qt::PlainText);
        if (i < 2) {
            statusPanels[i]->setFixedWidth(widths[i]);
        } else {
            // a long file name is cut at the window's edge, never widens it
            statusPanels[i]->setMinimumWidth(widths[i]);
            statusPanels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        StatusBar1->addWidget(statusPanels[i], i == 2 ? 1 : 0);
    }

    // The look's style sheet dresses the window's chrome, not the item list.
    for (QWidget *chrome : {static_cast<QWidget *>(MainMenu1), PnFelso, Panel1,
                            static_cast<QWidget *>(StatusBar1)})
        Styles::decorate(chrome);

    // The size and place are settled by fitToScreen() once the texts and
    // lists are in.

    // ---- timers: both run from the moment the window is made ----
    newver = named<QTimer>("newver", this);
    newver->setInterval(2000);
    logoget = named<QTimer>("logoget", this);
    logoget->setInterval(3000);
}

void TFrmVelantrix_f::fitStatusAndToolBar()
{
    // The counts' panels hold their label and a four-digit count.
    const char *const countKeys[2] = {"BetoltottElemekSzama", "VarakozoElemekSzama"};
    for (int i = 0; i < 2; ++i) {
        QLabel *panel = statusPanels[i];
        const int margins = panel->contentsMargins().left() + panel->contentsMargins().right()
                            + 2 * panel->margin() + 4;
        const int text = panel->fontMetrics().horizontalAdvance(
            LangText(QString::fromLatin1(countKeys[i])) + QStringLiteral(": 9999"));
        panel->setFixedWidth(qMax(160, text + margins));
    }
    // Every tool button stays on the bar, none in its overflow menu.
    ToolBar1->setMinimumWidth(0);
    ToolBar1->setMinimumWidth(ToolBar1->sizeHint().width());
}

int TFrmVelantrix_f::fittedWindowWidth(int needed, int room)
{
    return qMin(qMax(kClientWidth, needed), room);
}

void TFrmVelantrix_f::fitToScreen()
{
    // The client area below the menu is 892 x 422, or larger where the texts
    // need more room in the font in use, but never wider than the screen's
    // available width (less the window frame): where the texts cannot fit
    // there, the screen width wins and the widest rows and titles give way.
    // A language or look chosen later fits the window again, wider or
    // narrower, unless the user has sized it by hand; it stays on the screen.
    ensurePolished();
    // Texts changed a moment ago: every control's size is measured anew (a
    // layout may hold a size it measured before the change), and the
    // layouts take the new sizes in. The list's items need no room of their
    // own in the width.
    for (QWidget *control : findChildren<QWidget *>()) {
        if (control != listArea && !listArea->isAncestorOf(control))
            control->updateGeometry();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScreen *screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const int frameWidth = frameGeometry().width() - width(); // 0 until shown
    const int room = area.isEmpty() ? QWIDGETSIZE_MAX : area.width() - frameWidth;
    const QSize needed = minimumSizeHint();
    const int fitted = fittedWindowWidth(needed.width(), room);
    const bool first = m_fittedWidth == 0;
    const bool ownWidth = first || width() == m_fittedWidth;
    // Set by hand, the minimum no longer follows the layout: the layout's
    // own would push the window past the screen's edge.
    setMinimumWidth(qMin(needed.width(), room));
    if (first)
        resize(fitted, qMax(kClientHeight + MainMenu1->sizeHint().height(), needed.height()));
    else if (ownWidth || width() > room)
        resize(fitted, height());
    m_fittedWidth = fitted;
    if (area.isEmpty())
        return;
    if (first && !isVisible()) {
        move(area.center() - rect().center());
        return;
    }
    // Back onto the screen where the wider window now reaches past its edge.
    const QRect outer = frameGeometry();
    QPoint shift(0, 0);
    if (outer.right() > area.right())
        shift.rx() = area.right() - outer.right();
    if (outer.left() + shift.x() < area.left())
        shift.rx() = area.left() - outer.left();
    if (!shift.isNull())
        move(pos() + shift);
}

void TFrmVelantrix_f::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame is known once the window is on the screen: fit with it.
    if (!m_fittedShown) {
        m_fittedShown = true;
        fitToScreen();
    }
}
