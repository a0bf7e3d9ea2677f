/*
 * Turns the option descriptors of an open SANE device into a form of controls and writes each edit
 * straight back to the device. rebuild reads the values through Option and connects each control
 * to SetOption; when the source refuses a value or reports a change, SetOption queues a new
 * rebuild that replaces the whole page. Options are looked up by name on each access, so no index
 * is kept between calls. The SANE library must be loaded and the handle must stay open while the
 * dialog lives; the dialog does not close it.
 */
#include "platform/scan/scan_settings_dialog.h"

#include "platform/dialogs/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/scan/sane_api.h"
#include <limits>

namespace {

SANE_Handle H(void* h)
{
    return static_cast<SANE_Handle>(h);
}

// Option 0 of a SANE device holds the number of options, itself included, so callers loop from 1
// to n - 1. A failed read gives 0, which leaves them with no options.
int optionCount(void* h)
{
    SANE_Int n = 0;
    if (Sane().control_option(H(h), 0, SANE_ACTION_GET_VALUE, &n, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return n;
}

// Options shown and set here: active, settable by software, one value (no tables).
bool usable(const SANE_Option_Descriptor* d)
{
    if (!d || !d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    // Option and SetOption pass the address of a single SANE_Word for these types, so an array
    // option would run past it. A table of 256 words, for example, has size 1024 instead of 4 and
    // is left out.
    if ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_BOOL) &&
        d->size != SANE_Int(sizeof(SANE_Word)))
        return false;
    return d->type != SANE_TYPE_GROUP;
}

QString unitSuffix(SANE_Unit u)
{
    switch (u) {
    case SANE_UNIT_PIXEL: return QStringLiteral(" 像素");
    case SANE_UNIT_BIT: return QStringLiteral(" 位");
    case SANE_UNIT_MM: return QStringLiteral(" mm");
    case SANE_UNIT_DPI: return QStringLiteral(" dpi");
    case SANE_UNIT_PERCENT: return QStringLiteral(" %");
    case SANE_UNIT_MICROSECOND: return QStringLiteral(" µs");
    default: return {};
    }
}

// Fixed-point words carry 16 fraction bits: 98304 gives 98304 / 65536 = 1.5. Other words are taken
// as whole numbers.
double wordValue(const SANE_Option_Descriptor* d, SANE_Word w)
{
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

}  // namespace

TScanSettingsDialog::TScanSettingsDialog(void* handle, const QString& deviceName, QWidget* parent)
    : QDialog(parent), handle_(handle)
{
    setObjectName(QStringLiteral("FormScanSettings"));
    setWindowTitle(QStringLiteral("扫描设置 - ") + deviceName);
    auto* lay = new QVBoxLayout(this);
    area_ = new QScrollArea(this);
    area_->setWidgetResizable(true);
    lay->addWidget(area_, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* scan = buttons->addButton(QStringLiteral("扫描"), QDialogButtonBox::AcceptRole);
    scan->setObjectName(QStringLiteral("ButtonScan"));
    scan->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    resize(420, 480);
    rebuild();
}

// The index in the source's list, or -1. An option that exists but is inactive or read-only counts
// as not found, so Option and SetOption treat it like an unknown name.
int TScanSettingsDialog::find(const QString& name) const
{
    const int n = optionCount(handle_);
    for (int i = 1; i < n; ++i) {
        const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(handle_), i);
        if (usable(d) && QString::fromLatin1(d->name) == name)
            return i;
    }
    return -1;
}

QVariant TScanSettingsDialog::Option(const QString& name) const
{
    const int i = find(name);
    if (i < 0)
        return {};
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(handle_), i);
    if (d->type == SANE_TYPE_STRING) {
        // At least one byte, zero-filled, so that constData() has a terminator to stop at even for
        // an option of size 0.
        QByteArray buf(std::max<SANE_Int>(d->size, 1), '\0');
        if (Sane().control_option(H(handle_), i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
            return {};
        return QString::fromLocal8Bit(buf.constData());
    }
    // A button has no value to read; rebuild gets an invalid variant for it and does not use it.
    if (d->type == SANE_TYPE_BUTTON)
        return {};
    SANE_Word w = 0;
    if (Sane().control_option(H(handle_), i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return {};
    if (d->type == SANE_TYPE_BOOL)
        return bool(w);
    if (d->type == SANE_TYPE_INT)
        return int(w);
    // Only the fixed-point type is left here, since find passes over groups.
    return SANE_UNFIX(w);
}

bool TScanSettingsDialog::SetOption(const QString& name, const QVariant& value)
{
    const int i = find(name);
    if (i < 0)
        return false;
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(handle_), i);
    SANE_Int info = 0;
    SANE_Status s;
    if (d->type == SANE_TYPE_STRING) {
        // Cut to one byte less than the option's size to leave room for the terminator: size 8
        // keeps at most 7 bytes of text.
        QByteArray buf = value.toString().toLocal8Bit().left(std::max<SANE_Int>(d->size, 1) - 1);
        buf.append('\0');
        s = Sane().control_option(H(handle_), i, SANE_ACTION_SET_VALUE, buf.data(), &info);
    } else if (d->type == SANE_TYPE_BUTTON) {
        // Pressing a button is a set without data; the value passed in is ignored.
        s = Sane().control_option(H(handle_), i, SANE_ACTION_SET_VALUE, nullptr, &info);
    } else {
        // The reverse of the conversion in Option: a fixed-point 1.5 is sent as the word 98304.
        SANE_Word w = d->type == SANE_TYPE_BOOL ? SANE_Word(value.toBool() ? SANE_TRUE : SANE_FALSE)
                      : d->type == SANE_TYPE_INT ? SANE_Word(value.toInt())
                                                 : SANE_FIX(value.toDouble());
        s = Sane().control_option(H(handle_), i, SANE_ACTION_SET_VALUE, &w, &info);
    }
    if (s != SANE_STATUS_GOOD) {
        MessageBox(QStringLiteral("扫描仪拒绝了设置 \"%1\": %2")
                       .arg(QString::fromLocal8Bit(d->title ? d->title : d->name), QString::fromLocal8Bit(Sane().strstatus(s))),
                   QStringLiteral("扫描仪"), MB_OK | MB_ICONWARNING);
        // The control still shows the refused entry; the rebuild puts back what the source
        // actually holds.
        rebuildLater();
        return false;
    }
    // The source may have adjusted this value or changed which options apply.
    if (info & (SANE_INFO_RELOAD_OPTIONS | SANE_INFO_INEXACT))
        rebuildLater();
    // A value the source rounded also counts as set; the rebuilt control then shows what it
    // became.
    return true;
}

void TScanSettingsDialog::rebuildLater()
{
    // Several changes before the event loop runs again lead to one rebuild.
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    // SetOption usually runs inside a signal of the very control that rebuild deletes, so the
    // rebuild must wait until that handler has returned. With the dialog as context, the call is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a request made during it can queue another.
        rebuildQueued_ = false;
        rebuild();
    });
}

// Fills a complete new page first and swaps it in at the end. Pointers to the old controls are
// invalid afterwards.
void TScanSettingsDialog::rebuild()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const int n = optionCount(handle_);
    for (int i = 1; i < n; ++i) {
        const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(handle_), i);
        if (!d)
            continue;
        const QString title = QString::fromLocal8Bit(d->title ? d->title : (d->name ? d->name : ""));
        if (d->type == SANE_TYPE_GROUP) {
            // The label shows markup, so a title containing "<" or "&" has to be escaped to appear
            // as written.
            auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), page);
            form->addRow(label);
            continue;
        }
        if (!usable(d))
            continue;
        const QString name = QString::fromLatin1(d->name);
        const QVariant v = Option(name);
        QWidget* w = nullptr;
        // Holds its own copy of the name, because the signals arrive long after this loop has
        // ended. The result can be dropped: SetOption reports a refusal itself.
        const auto set = [this, name](const QVariant& value) { SetOption(name, value); };
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            auto* box = new QCheckBox(title, page);
            // Set before the signal is connected; otherwise filling in the form would write the
            // value back to the scanner.
            box->setChecked(v.toBool());
            connect(box, &QCheckBox::toggled, this, [set](bool on) { set(on); });
            form->addRow(box);
            w = box;
            break;
        }
        case SANE_TYPE_BUTTON: {
            auto* b = new QPushButton(title, page);
            connect(b, &QPushButton::clicked, this, [set] { set(QVariant()); });
            form->addRow(b);
            w = b;
            break;
        }
        case SANE_TYPE_STRING: {
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                auto* combo = new QComboBox(page);
                for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
                    combo->addItem(QString::fromLocal8Bit(*s), QString::fromLocal8Bit(*s));
                // A current value missing from the list gives index -1, so the box shows no
                // choice.
                combo->setCurrentIndex(combo->findData(v.toString()));
                // Unlike currentIndexChanged, activated comes only from the user's choice, not
                // from code setting the index.
                connect(combo, &QComboBox::activated, this, [set, combo](int k) { set(combo->itemData(k)); });
                w = combo;
            } else {
                auto* edit = new QLineEdit(v.toString(), page);
                // Sent on Enter or when the field loses focus, so half-typed text does not reach
                // the source.
                connect(edit, &QLineEdit::editingFinished, this, [set, edit] { set(edit->text()); });
                w = edit;
            }
            form->addRow(title + QLatin1Char(':'), w);
            break;
        }
        // Whole and fixed-point numbers both arrive here; v and the list entries are compared as
        // doubles.
        default: {  // a number
            const QString suffix = unitSuffix(d->unit);
            if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
                auto* combo = new QComboBox(page);
                const SANE_Word* list = d->constraint.word_list;
                // The first word is the number of values that follow: {3, 75, 150, 300} gives
                // three entries, from list[1] to list[3].
                for (int k = 1; k <= list[0]; ++k) {
                    const double value = wordValue(d, list[k]);
                    combo->addItem(QString::number(value) + suffix, value);
                }
                // qFuzzyCompare is relative and hardly tolerates any difference next to zero;
                // adding 1 to both sides lets values near 0 match too.
                for (int k = 0; k < combo->count(); ++k)
                    if (qFuzzyCompare(combo->itemData(k).toDouble() + 1, v.toDouble() + 1))
                        combo->setCurrentIndex(k);
                connect(combo, &QComboBox::activated, this, [set, combo](int k) { set(combo->itemData(k)); });
                w = combo;
            } else if (d->type == SANE_TYPE_INT) {
                auto* spin = new QSpinBox(page);
                spin->setSuffix(suffix);
                if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                    spin->setRange(d->constraint.range->min, d->constraint.range->max);
                    // A quantum of 0 means the source sets no step, and the arrows would then not
                    // move the value.
                    spin->setSingleStep(std::max<SANE_Word>(1, d->constraint.range->quant));
                } else {
                    // Without this the spin box keeps its default range of 0 to 99 and would clamp
                    // the source's value.
                    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                }
                // Must follow setRange, because setValue clamps to the range in force at that
                // moment.
                spin->setValue(v.toInt());
                connect(spin, &QSpinBox::editingFinished, this, [set, spin] { set(spin->value()); });
                w = spin;
            } else {
                auto* spin = new QDoubleSpinBox(page);
                spin->setSuffix(suffix);
                spin->setDecimals(2);
                if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                    // The limits are fixed-point words as well: a maximum of 14090240 becomes 215.
                    spin->setRange(SANE_UNFIX(d->constraint.range->min), SANE_UNFIX(d->constraint.range->max));
                    if (d->constraint.range->quant > 0)
                        spin->setSingleStep(SANE_UNFIX(d->constraint.range->quant));
                } else {
                    // The whole numbers a 16.16 fixed-point word can hold.
                    spin->setRange(-32768, 32767);
                }
                spin->setValue(v.toDouble());
                connect(spin, &QDoubleSpinBox::editingFinished, this, [set, spin] { set(spin->value()); });
                w = spin;
            }
            form->addRow(title + QLatin1Char(':'), w);
            break;
        }
        }
        // The option's name identifies its control, also after a rebuild has created a new one.
        // Each case above has set w, as groups were handled earlier.
        w->setObjectName(name);
        if (d->desc)
            w->setToolTip(QString::fromLocal8Bit(d->desc));
    }
    // takeWidget hands the old page back to the caller, so it is deleted here with its controls.
    // On the first call it returns null and the delete does nothing.
    delete area_->takeWidget();
    // The scroll area takes ownership of the page, which was created without a parent.
    area_->setWidget(page);
}
