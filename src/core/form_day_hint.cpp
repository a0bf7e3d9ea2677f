/*
 * Shows a tip from a text file in a window with a blinking bulb, and lets the user page through
 * the tips and choose whether they appear at start. The constructor only builds and connects the
 * widgets; FormShow loads the stored choice and the lines, picks the starting line with a random
 * number and starts the timer. The buttons change index_, and showLine puts that line on the
 * label. Closing runs FormClose once and the object then deletes itself, so a further showing
 * needs a new object.
 */
#include "core/form_day_hint.h"

#include "core/app_paths.h"
#include "core/system_options.h"
#include "platform/registry/registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TFormDayHint* FormDayHint = nullptr;
const char* const kDayHintRegistryKey = "SoftWare\\Qelor\\StarDayHint";

namespace {
QString registryKey()
{
    return QString::fromLatin1(kDayHintRegistryKey);
}

// The light bulb: a yellow glass over a grey screw base.
QPixmap bulbPicture()
{
    QPixmap picture(40, 56);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xb0, 0x80, 0x00), 1.5));
    p.setBrush(QColor(0xff, 0xe0, 0x40));
    QPainterPath glass;
    glass.addEllipse(QRectF(4, 2, 32, 32));
    glass.addRect(QRectF(12, 26, 16, 12));
    // The circle reaches down to y 34 and the neck starts at y 26, so they overlap. simplified()
    // merges them into one outline; otherwise the default odd-even fill would leave the overlap
    // empty and the pen would draw lines across the glass.
    p.drawPath(glass.simplified());
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    // The rings start at y 38, 43 and 48, the first one right where the neck ends (26 + 12).
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(11, 38 + i * 5, 18, 5), 2, 2);
    p.setBrush(QColor(0x50, 0x50, 0x50));
    p.drawEllipse(QRectF(16, 52, 8, 4));
    return picture;
}
}  // namespace

TFormDayHint::TFormDayHint(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDayHint"));
    setWindowTitle(QStringLiteral("日积月累"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(420, 260);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelHint"));
    panel->setFrameShape(QFrame::StyledPanel);
    // Without this fill the white of the palette would not be painted. The labels inherit the
    // black text, which keeps them readable under a dark theme.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    ImageBulb = new QLabel(panel);
    ImageBulb->setObjectName(QStringLiteral("ImageBulb"));
    ImageBulb->setPixmap(bulbPicture());
    ImageBulb->setFixedSize(ImageBulb->pixmap().size());
    LabelTitle = new QLabel(QStringLiteral("你知道吗..."), panel);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont titleFont = LabelTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    LabelTitle->setFont(titleFont);
    LabelHint = new QLabel(panel);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    LabelHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Characters such as < in a tip are shown as they are and not taken for markup.
    LabelHint->setTextFormat(Qt::PlainText);

    // The bulb keeps its place while it blinks.
    auto* bulbColumn = new QVBoxLayout;
    bulbColumn->addWidget(ImageBulb);
    bulbColumn->addStretch(1);
    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(LabelTitle);
    textColumn->addWidget(LabelHint, 1);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addLayout(bulbColumn);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(textColumn, 1);
    QSizePolicy keep = ImageBulb->sizePolicy();
    // A hidden widget normally gives up its room in the layout, which would make the text jump at
    // each blink.
    keep.setRetainSizeWhenHidden(true);
    ImageBulb->setSizePolicy(keep);

    CheckBoxStart = new QCheckBox(QStringLiteral("启动时显示提示"), this);
    CheckBoxStart->setObjectName(QStringLiteral("CheckBoxStart"));
    CheckBoxStart->setChecked(true);
    ButtonPrevious = new QPushButton(QStringLiteral("上一条"), this);
    ButtonPrevious->setObjectName(QStringLiteral("ButtonPrevious"));
    ButtonNext = new QPushButton(QStringLiteral("下一条"), this);
    ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
    ButtonClose = new QPushButton(QStringLiteral("关闭"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxStart);
    buttons->addStretch(1);
    buttons->addWidget(ButtonPrevious);
    buttons->addWidget(ButtonNext);
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Each tick flips the bulb, so a full blink takes one second.
    Timer->setInterval(500);

    connect(ButtonPrevious, &QPushButton::clicked, this, &TFormDayHint::ButtonPreviousClick);
    connect(ButtonNext, &QPushButton::clicked, this, &TFormDayHint::ButtonNextClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormDayHint::ButtonCloseClick);
    // clicked comes only from the user, unlike toggled, which setChecked in FormShow would also
    // raise; loading the choice therefore does not write it back.
    connect(CheckBoxStart, &QCheckBox::clicked, this, &TFormDayHint::CheckBoxStartClick);
    connect(Timer, &QTimer::timeout, this, &TFormDayHint::TimerTimer);

    FormDayHint = this;
}

TFormDayHint::~TFormDayHint()
{
    if (FormDayHint == this)
        FormDayHint = nullptr;
}

void TFormDayHint::FormShow()
{
    {
        TRegistry registry(HKEY_LOCAL_MACHINE);
        if (registry.OpenKey(registryKey(), true)) {
            // Only the exact text "No" clears the box; an empty text, "Yes" or even "no" leaves it
            // checked.
            CheckBoxStart->setChecked(registry.ReadString(QStringLiteral("Start")) != QLatin1String("No"));
            registry.CloseKey();
        }
    }
    // Emptied first, so that a file that cannot be opened leaves no lines from an earlier call.
    lines_.clear();
    QFile file(ExeFile(QStringLiteral("DayHint.txt")));
    if (file.open(QIODevice::ReadOnly))
        lines_ = DayHintLines(file.readAll());
    index_ = DayHintStartIndex(int(lines_.size()), QRandomGenerator::global()->generate());
    showLine();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer->start();
}

void TFormDayHint::showLine()
{
    // The range check gives an empty label when there are no lines, whatever index_ holds.
    LabelHint->setText(index_ >= 0 && index_ < lines_.size() ? lines_.at(index_) : QString());
}

void TFormDayHint::ButtonPreviousClick()
{
    if (lines_.isEmpty())
        return;
    index_ = DayHintStep(index_, -1, int(lines_.size()));
    showLine();
}

void TFormDayHint::ButtonNextClick()
{
    if (lines_.isEmpty())
        return;
    index_ = DayHintStep(index_, 1, int(lines_.size()));
    showLine();
}

void TFormDayHint::ButtonCloseClick()
{
    close();
}

void TFormDayHint::CheckBoxStartClick()
{
    TRegistry registry(HKEY_LOCAL_MACHINE);
    // When the key cannot be opened the box keeps its new state, but nothing is stored.
    if (!registry.OpenKey(registryKey(), true))
        return;
    registry.WriteString(QStringLiteral("Start"), CheckBoxStart->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    registry.CloseKey();
}

void TFormDayHint::TimerTimer()
{
    // isHidden() tells the bulb's own state, while isVisible() would also be false whenever the
    // window itself is not shown.
    ImageBulb->setVisible(ImageBulb->isHidden());
}

void TFormDayHint::FormClose()
{
    // A second close event must not repeat the clean-up, so closed_ is set once and not reset
    // here.
    if (closed_)
        return;
    closed_ = true;
    Timer->stop();
    if (FormDayHint == this)
        FormDayHint = nullptr;
    // Deletion waits for the event loop because closeEvent still uses the object after this
    // returns.
    deleteLater();
}

void TFormDayHint::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    // The base closeEvent is not called, so this sets the result and ends a running exec().
    QDialog::done(QDialog::Rejected);
}
