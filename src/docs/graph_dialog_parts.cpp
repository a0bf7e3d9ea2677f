/*
 * Supplies building blocks for dialogs: a colour button, a button row, a radio column, a list of
 * bit options and helpers for fonts and placement. The colour and font choosers edit a copy and
 * write it back only when the user confirms. Option lists hold no bit values themselves, so the
 * same `bits` list must be passed when checks are set and when they are read back.
 */
#include "docs/graph_dialog_parts.h"

#include "platform/dialogs/dialog_service.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QScreen>

TColorBox::TColorBox(QWidget* parent) : QPushButton(parent)
{
    setFixedSize(48, 22);
    connect(this, &QPushButton::clicked, this, &TColorBox::Choose);
    SetColor(Qt::black);
}

void TColorBox::SetColor(const QColor& color)
{
    color_ = color;
    // name() gives the form #rrggbb, so red shows as #ff0000; an alpha value is kept in color_ but
    // not shown.
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name()));
}

void TColorBox::Choose()
{
    QColor c = color_;
    if (Dialogs().chooseColor(c))
        SetColor(c);
}

void PlaceAtRightEdge(QDialog& dialog)
{
    // The width is needed for the position, so the dialog must take its final size first. A 400
    // wide dialog on a 1920 wide screen lands at x = 1490.
    dialog.adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 1024;
    dialog.move(width - dialog.width() - 30, 50);
}

QHBoxLayout* DialogButtons(QDialog& dialog, const std::function<void()>& apply)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    // Copies `apply`, so the caller's function object may go away, but whatever it refers to must
    // outlive the dialog's buttons. The changes are written before done() ends the dialog.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, apply] {
        if (apply)
            apply();
        dialog.done(mrOk);
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrCancel); });
    if (apply) {
        auto* button = new QPushButton(QStringLiteral("Apply"), &dialog);
        button->setObjectName(QStringLiteral("ButtonApply"));
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &dialog, [apply] { apply(); });
    }
    return row;
}

QListWidget* OptionsList(const QStringList& captions, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    for (const QString& c : captions) {
        auto* item = new QListWidgetItem(c, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Leaves room for half the items at 22 pixels each plus 30, so the list wraps into about two
    // columns: 8 captions give 118.
    list->setMaximumHeight(22 * int(captions.size()) / 2 + 30);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    return list;
}

void SetOptionChecks(QListWidget* list, const QList<unsigned>& bits, unsigned value)
{
    // Pairs items with bits by position and stops at the shorter list. For an entry with several
    // bits, one matching bit is enough to check the item.
    for (int i = 0; i < list->count() && i < bits.size(); ++i)
        list->item(i)->setCheckState((value & bits[i]) ? Qt::Checked : Qt::Unchecked);
}

// Bits that are not listed pass through unchanged. With value 9, bits {1, 2} and only the second
// item checked, 1 is cleared and 2 set, which gives 10.
unsigned OptionChecks(const QListWidget* list, const QList<unsigned>& bits, unsigned value)
{
    for (int i = 0; i < list->count() && i < bits.size(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            value |= bits[i];
        else
            value &= ~bits[i];
    }
    return value;
}

bool ChangeFont(QFont& font)
{
    QFont f = font;
    if (!Dialogs().chooseFont(f))
        return false;
    font = f;
    return true;
}

QButtonGroup* RadioColumn(QDialog& dialog, QHBoxLayout* row, const QString& title, const QStringList& items,
                          const char* name)
{
    auto* box = new QGroupBox(title, &dialog);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // Needs at least one item, since button(0) is null for an empty list.
    group->button(0)->setChecked(true);
    row->addWidget(box);
    return group;
}

