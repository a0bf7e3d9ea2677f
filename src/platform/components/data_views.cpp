/*
 * Lets form controls show and edit fields of a data set. Each data-bound view owns a
 * TFieldDataLink, which FollowControlBinding() keeps in step with the control's properties; the
 * link turns data source signals into OnDataChange and OnStateChange, on which the view reads the
 * field again. In the other direction a view asks the link for the edit state first and then
 * writes the field, with a flag set so that the echo of its own write does not overwrite what the
 * user is entering. Pictures are an exception: they are only marked as modified and are written
 * when the data set asks for the record or CommitEdit() runs. PaintCopy() draws a view for another
 * row without moving the data set.
 */
#include "platform/components/data_views.h"
#include "platform/components/rich_edit_view.h"

#include "platform/db/dataset.h"
#include "platform/components/ctrl_grid_view.h"
#include "platform/components/metafile.h"
#include "platform/components/strict_date_edit.h"
#include "platform/dialogs/dialog_service.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// The handler lives in a function-local static, which is built on first use and is therefore ready
// however early it is set. pathBase() works the same way.
std::function<void(const QString&)>& errorHandler()
{
    static std::function<void(const QString&)> h;
    return h;
}

std::function<QString()>& pathBase()
{
    static std::function<QString()> b;
    return b;
}

// An unknown property gives an invalid QVariant, which boolProp() turns into false and textProp()
// into an empty text. The views can thus ask for properties that a control's class does not have.
QVariant prop(const TPersistent* c, const char* name)
{
    const TPropInfo* p = c->FindProp(QLatin1String(name));
    return p ? c->slotValue(p->Index) : QVariant();
}

bool boolProp(const TPersistent* c, const char* name) { return prop(c, name).toInt() != 0; }

QString textProp(const TPersistent* c, const char* name) { return prop(c, name).toString(); }

TDataSource* sourceOf(const TControl* c, const char* name = "DataSource")
{
    const TPropInfo* p = c->FindProp(QLatin1String(name));
    return p ? qobject_cast<TDataSource*>(c->slotReference(p->Index)) : nullptr;
}

QStringList itemsOf(const TControl* c)
{
    auto* items = SubObject<TStrings>(c, QStringLiteral("Items"));
    return items ? items->Lines() : QStringList();
}

// The control itself is passed as the sender. A control that is already gone, or has no handler,
// is skipped.
void fireChange(TControl* c)
{
    if (c && c->Events().OnChange)
        c->Events().OnChange(c);
}

// Writes a text into a field; false (field unchanged) when it is no valid value.
bool writeText(TFieldDataLink* link, const QString& text, QString* error)
{
    // Without a field there is nothing to convert or refuse, so this counts as success and leaves
    // no pending text behind.
    TField* f = link->Field();
    if (!f)
        return true;
    try {
        // An empty text is a value for text fields but cannot be converted for the others, where
        // it stands for no value: emptying the edit of a number field makes the field null.
        if (text.isEmpty() && !IsTextFieldType(f->DataType()))
            f->Clear();
        else
            f->setAsString(text);
        return true;
    } catch (const Exception& e) {
        if (error)
            *error = e.message();
    }
    return false;
}

// Typed text on its way to the field: written as it is typed while it is a
// valid value; a text that is not stays pending until the control is left,
// which reports why and keeps the focus there.
struct TypedText {
    bool modified = false;
    bool writing = false;  // the field is being written from the text

    // A text the user typed (the data set already in edit state).
    void Edited(TFieldDataLink* link, const QString& text)
    {
        modified = true;
        // While this is set the view's refresh() leaves the text alone. A field that shows the
        // typed "1.0" as "1" would otherwise take characters away under the cursor.
        writing = true;
        if (writeText(link, text, nullptr))
            modified = false;
        writing = false;
    }
    // Writes a pending text; false (the reason reported) when it is no valid value.
    bool Commit(TFieldDataLink* link, const QString& text)
    {
        // A text that was accepted while it was typed is already in the field, so leaving the
        // control writes nothing a second time.
        if (!modified)
            return true;
        QString error;
        // When the edit state is refused there is no record to write to, and the pending mark is
        // dropped so that the user can leave the control. An invalid text keeps the mark and is
        // tried again at the next attempt.
        if (!link->Edit() || writeText(link, text, &error)) {
            modified = false;
            return true;
        }
        ReportDataViewError(error);
        return false;
    }
};

// The field a control shows when it is painted for another record of
// `dataSet`; nullptr when it is bound to another data set.
TField* copyField(const TFieldDataLink* link, const TDataSet* dataSet)
{
    TField* f = link->Field();
    return f && f->DataSet() == dataSet ? f : nullptr;
}

}  // namespace

void PaintControlFrame(QPainter& p, const QRect& r, const QWidget* w, QFrame::Shape shape, bool raised, int lineWidth)
{
    QStyleOptionFrame opt;
    opt.initFrom(w);
    opt.rect = r;
    opt.lineWidth = lineWidth;
    opt.frameShape = shape;
    // The state bit and the frame shape together decide what the style draws; initFrom() sets
    // neither raised nor sunken.
    opt.state |= raised ? QStyle::State_Raised : QStyle::State_Sunken;
    w->style()->drawControl(QStyle::CE_ShapedFrame, &opt, &p, w);
}

namespace {

// A text box as an edit shows it: the sunken frame, the base colour and the text.
void paintTextBox(QPainter& p, const QRect& r, const QString& text, const QWidget* w,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool multiLine = false)
{
    QStyleOptionFrame opt;
    opt.initFrom(w);
    opt.rect = r;
    opt.lineWidth = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, w);
    opt.state |= QStyle::State_Sunken;
    p.fillRect(r, w->palette().color(QPalette::Base));
    w->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, w);
    // Font, pen and clip are set between save() and restore(), because the same painter goes on to
    // draw the next control of the panel.
    p.save();
    p.setFont(w->font());
    p.setPen(w->palette().color(QPalette::Text));
    p.setClipRect(r.adjusted(2, 2, -2, -2));
    p.drawText(r.adjusted(3, 2, -3, -2), int(align) | (multiLine ? Qt::TextWordWrap : Qt::TextSingleLine), text);
    p.restore();
}

// ---------------------------------------------------------------- edit

class DBEditView : public QLineEdit, public TRunView {
public:
    DBEditView(TControl* c, QWidget* parent) : QLineEdit(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        // Bound first and shown once below: the binding is not shown on its way.
        FollowControlBinding(c, link_, [this] { refresh(); }, {"MaxLength", "PasswordChar"});
        link_->OnDataChange = [this] { refresh(); };
        link_->OnStateChange = [this] { applyReadOnly(); };
        // textEdited comes from the user alone and leads to the field; textChanged also follows
        // setText() and fires the control's OnChange, so that event is raised for a new record as
        // well.
        connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
        connect(this, &QLineEdit::textChanged, this, [this] { fireChange(control_); });
        refresh();
    }

    bool CommitEdit() override { return typed_.Commit(link_, text()); }
    // An edit draws its bevel itself: a window of many edits then holds one
    // widget for each, not two.
    bool DrawsBevel() const override { return true; }

    bool PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row) override
    {
        const TField* f = copyField(link_, dataSet);
        if (!f)
            return false;
        // The text is taken from the given row, not from the field object, which stands on the
        // current record.
        QString text = dataSet->textAt(row, f->Index());
        // The copy masks a password with one dot for each character, so "abc" is drawn as three
        // dots.
        if (echoMode() == Password)
            text = QString(text.size(), QChar(0x25CF));
        paintTextBox(p, r, text, this);
        return true;
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QLineEdit::paintEvent(e);
        // Over the edges, where the contents margins keep the text away.
        QPainter p(this);
        PaintControlBevel(p, rect(), control_, palette().color(QPalette::Base));
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // Escape is used up only while a text is pending; otherwise it goes on to the base class.
        if (e->key() == Qt::Key_Escape && typed_.modified) {
            typed_.modified = false;
            refresh();
            return;
        }
        const bool changes = !e->text().isEmpty() || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace ||
                             e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
        // The data set is put into edit state before the key changes the text. If it refuses, the
        // key is swallowed and the text never differs from the field.
        if (changes && !isReadOnly() && !link_->Edit()) {
            applyReadOnly();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    // Some changes arrive without a key press, for example a drop, so the edit state is asked for
    // here as well. After a refusal refresh() puts the field's text back.
    void edited(const QString& t)
    {
        if (!link_->Edit()) {
            refresh();
            return;
        }
        typed_.Edited(link_, t);
    }
    void applyReadOnly()
    {
        setReadOnly(boolProp(control_, "ReadOnly") || !link_->CanModify());
    }
    void refresh()
    {
        if (!control_)
            return;
        applyReadOnly();
        // Setting the limit sets the text again: only a new limit is set.
        if (const int limit = EditLengthLimit(prop(control_, "MaxLength").toInt()); limit != maxLength())
            setMaxLength(limit);
        setEchoMode(textProp(control_, "PasswordChar").isEmpty() ? Normal : Password);
        // Stands after the read-only, length and echo settings, which may change during a write;
        // only the text is protected from the echo.
        if (typed_.writing)
            return;
        TField* f = link_->Field();
        const QString t = f ? f->AsString() : QString();
        // An equal text is not set again, since setText() moves the cursor and drops the selection
        // and the undo history.
        if (t != text())
            setText(t);
        typed_.modified = false;
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    TypedText typed_;
};

// ---------------------------------------------------------------- memo

// Memos: the text is written as it is typed (rich edits have their own box,
// rich_edit_view.h).
class DBMemoView : public QPlainTextEdit, public TRunView {
public:
    DBMemoView(TControl* c, QWidget* parent) : QPlainTextEdit(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        link_->OnStateChange = [this] { applyReadOnly(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"WordWrap"});
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            // QPlainTextEdit signals textChanged for setPlainText() too, so without this test
            // loading a record would put the data set into edit state.
            if (loading_)
                return;
            // The change is already in the box at this point, so a refusal is undone by loading
            // the field's text again.
            if (!link_->Edit()) {
                refresh();
                return;
            }
            writing_ = true;
            writeText(link_, toPlainText(), nullptr);
            writing_ = false;
            fireChange(control_);
        });
        refresh();
    }

    bool PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row) override
    {
        const TField* f = copyField(link_, dataSet);
        if (!f)
            return false;
        paintTextBox(p, r, dataSet->textAt(row, f->Index()), this, Qt::AlignLeft | Qt::AlignTop,
                     boolProp(control_, "WordWrap"));
        return true;
    }

private:
    void applyReadOnly() { setReadOnly(boolProp(control_, "ReadOnly") || !link_->CanModify()); }
    void refresh()
    {
        if (!control_)
            return;
        applyReadOnly();
        setLineWrapMode(boolProp(control_, "WordWrap") ? WidgetWidth : NoWrap);
        if (writing_)
            return;
        TField* f = link_->Field();
        const QString t = f ? f->AsString() : QString();
        // setPlainText() sends the cursor to the start and clears the undo history, so it is left
        // out when nothing differs.
        if (t != toPlainText()) {
            loading_ = true;
            setPlainText(t);
            loading_ = false;
        }
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    bool loading_ = false;
    bool writing_ = false;
};

// ---------------------------------------------------------------- text

class DBTextView : public QLabel, public TRunView {
public:
    DBTextView(TControl* c, QWidget* parent) : QLabel(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"Alignment", "WordWrap"});
        refresh();
    }

    // Uses the label's own alignment and word wrap, which refresh() took from the control, so a
    // copy breaks its lines by the same settings as the live label.
    bool PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row) override
    {
        const TField* f = copyField(link_, dataSet);
        if (!f)
            return false;
        p.save();
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.setClipRect(r);
        p.drawText(r, int(alignment()) | (wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine),
                   dataSet->textAt(row, f->Index()));
        p.restore();
        return true;
    }

private:
    void refresh()
    {
        if (!control_)
            return;
        TField* f = link_->Field();
        setText(f ? f->AsString() : QString());
        const int a = prop(control_, "Alignment").toInt();
        // The stored values are 0 for left, 1 for right and 2 for centre; other values fall back
        // to left. The text starts at the top in every case.
        setAlignment((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        setWordWrap(boolProp(control_, "WordWrap"));
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
};

// ---------------------------------------------------------------- check box

class DBCheckView : public QCheckBox, public TRunView {
public:
    DBCheckView(TControl* c, QWidget* parent) : QCheckBox(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"Caption", "ValueChecked", "ValueUnchecked"});
        // clicked is emitted for the user's clicks but not for setChecked(), so showing a record
        // in refresh() cannot write to the field.
        connect(this, &QCheckBox::clicked, this, [this](bool on) { clickedTo(on); });
        refresh();
    }

    bool PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row) override
    {
        const TField* f = copyField(link_, dataSet);
        if (!f)
            return false;
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.rect = r;
        // The option starts as a copy of the live box, whose check mark belongs to the current
        // record. Both check bits are cleared first, since On and Off must not be set together.
        opt.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus);
        opt.state |= checkedValue(dataSet->valueAt(row, f->Index()), dataSet->isNullAt(row, f->Index()), f)
                         ? QStyle::State_On
                         : QStyle::State_Off;
        style()->drawControl(QStyle::CE_CheckBox, &opt, &p, this);
        return true;
    }

private:
    // Null counts as unchecked. Boolean fields decide for themselves; for others the text is
    // compared with ValueChecked without regard to case, so "y" matches "Y", and every other value
    // is unchecked.
    bool checkedValue(const QVariant& v, bool isNull, const TField* f) const
    {
        if (isNull)
            return false;
        return f->DataType() == ftBoolean
                   ? v.toBool()
                   : v.toString().compare(textProp(control_, "ValueChecked"), Qt::CaseInsensitive) == 0;
    }
    void clickedTo(bool on)
    {
        TField* f = link_->Field();
        // The box has already toggled itself when this runs, so a refused click has to be taken
        // back by showing the field again.
        if (!f || boolProp(control_, "ReadOnly") || !link_->Edit()) {
            refresh();
            return;
        }
        if (f->DataType() == ftBoolean)
            f->setAsBoolean(on);
        else
            f->setAsString(textProp(control_, on ? "ValueChecked" : "ValueUnchecked"));
    }
    void refresh()
    {
        if (!control_)
            return;
        setText(textProp(control_, "Caption"));
        TField* f = link_->Field();
        setChecked(f && checkedValue(f->AsVariant(), f->IsNull(), f));
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
};

// ---------------------------------------------------------------- combo boxes

// A combo box showing `text`, drawn by the style.
void paintComboCopy(QComboBox* combo, QPainter& p, const QRect& r, const QString& text)
{
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.rect = r;
    opt.editable = combo->isEditable();
    opt.frame = true;
    opt.currentText = text;
    opt.state &= ~QStyle::State_HasFocus;
    combo->style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, combo);
    p.save();
    p.setFont(combo->font());
    combo->style()->drawControl(QStyle::CE_ComboBoxLabel, &opt, &p, combo);
    p.restore();
}

// A combo box whose text is the field's value. Typed and picked texts both go through edited() and
// typed_, so a typed text that the field refuses stays pending until CommitEdit(), as in the edit.
class DBComboView : public QComboBox, public TRunView {
public:
    DBComboView(TControl* c, QWidget* parent) : QComboBox(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"Items", "Style"});
        refresh();
    }
    bool CommitEdit() override { return typed_.Commit(link_, currentText()); }

    bool PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row) override
    {
        const TField* f = copyField(link_, dataSet);
        if (!f)
            return false;
        paintComboCopy(this, p, r, dataSet->textAt(row, f->Index()));
        return true;
    }

private:
    void edited(const QString& t)
    {
        if (updating_)
            return;
        if (boolProp(control_, "ReadOnly") || !link_->Edit()) {
            refresh();
            return;
        }
        typed_.Edited(link_, t);
        fireChange(control_);
    }
    void refresh()
    {
        if (!control_ || typed_.writing)
            return;
        updating_ = true;
        // Style 2 is the pure list without typing; the other values allow free text.
        const bool editable = prop(control_, "Style").toInt() != 2;
        if (editable != isEditable()) {
            setEditable(editable);
            if (editable) {
                lineEdit()->setMaxLength(EditLengthLimit(prop(control_, "MaxLength").toInt()));
                // Qt makes a new line edit whenever the box becomes editable and deletes it when
                // it stops being so. The limit and the connection are therefore set anew at each
                // such switch.
                connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
            }
        }
        if (!connected_) {
            // This signal belongs to the box itself and outlives style changes, so it is connected
            // once; refresh() runs many times, and a second connection would write each pick
            // twice.
            connect(this, &QComboBox::textActivated, this, [this](const QString& t) { edited(t); });
            connected_ = true;
        }
        const QStringList items = itemsOf(control_);
        QStringList now;
        for (int i = 0; i < count(); ++i)
            now << itemText(i);
        // The items are compared first because refresh() runs at every change of record, while the
        // list rarely changes; clear() would also drop the current selection.
        if (now != items) {
            clear();
            addItems(items);
        }
        TField* f = link_->Field();
        const QString t = f ? f->AsString() : QString();
        // A value missing from the list can still be shown as free text. A pure list finds no
        // entry, findText() gives -1 and the box shows no selection.
        if (editable)
            setEditText(t);
        else
            setCurrentIndex(findText(t));
        typed_.modified = false;
        updating_ = false;
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    TypedText typed_;
    bool updating_ = false;
    bool connected_ = false;
};

// A combo box that shows one field of a list data set and stores another. link_ is bound to the
// edited field and list_ to the list; keys_[i] belongs to entry i, so both must be filled and
// cleared together.
class DBLookupComboView : public QComboBox, public TRunView {
public:
    DBLookupComboView(TControl* c, QWidget* parent) : QComboBox(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        list_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        // A change in the list's data set rebuilds the entries through the same refresh() as a
        // change of the edited field.
        list_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"ListSource", "KeyField", "ListField"});
        connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { picked(i); });
        refresh();
    }

    bool PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row) override
    {
        const TField* f = copyField(link_, dataSet);
        if (!f)
            return false;
        QString shown;
        if (!dataSet->isNullAt(row, f->Index())) {
            const QString key = dataSet->textAt(row, f->Index());
            // The key of the row is looked up in the entries already loaded, so painting a copy
            // does not touch the list data set. An unknown or null key leaves the text empty.
            for (int i = 0; i < keys_.size(); ++i)
                if (keys_[i].toString() == key)
                    shown = itemText(i);
        }
        paintComboCopy(this, p, r, shown);
        return true;
    }

private:
    void picked(int i)
    {
        TField* f = link_->Field();
        // The entry is already selected on screen when this runs, so each refusal goes through
        // refresh() to show the stored key's entry again.
        if (!f || i < 0 || i >= keys_.size() || boolProp(control_, "ReadOnly") || !link_->Edit()) {
            refresh();
            return;
        }
        f->setAsVariant(keys_[i]);
        fireChange(control_);
    }
    void refresh()
    {
        // SetDataSource() below calls OnDataChange at once, which leads back here, and reading the
        // list may signal as well. The flag keeps a half-built list from being started over.
        if (!control_ || updating_)
            return;
        updating_ = true;
        list_->SetDataSource(sourceOf(control_, "ListSource"));
        keys_.clear();
        clear();
        TDataSet* ds = list_->DataSet();
        // ListField may name several fields separated by semicolons, of which the first is shown:
        // "Name;City" shows Name.
        const QString listField = textProp(control_, "ListField").section(QLatin1Char(';'), 0, 0);
        TField* key = ds && ds->Active() ? ds->FindField(textProp(control_, "KeyField")) : nullptr;
        TField* shown = ds && ds->Active() ? ds->FindField(listField) : nullptr;
        if (key) {
            ds->fetchAll();  // the list shows every row
            for (int r = 0; r < ds->rowCount(); ++r) {
                keys_ << ds->valueAt(r, key->Index());
                // Without a usable ListField the key's own text is shown, so the box stays usable
                // with just a KeyField.
                addItem(ds->textAt(r, (shown ? shown : key)->Index()));
            }
        }
        TField* f = link_->Field();
        int at = -1;
        if (f && !f->IsNull())
            for (int i = 0; i < keys_.size(); ++i)
                if (keys_[i].toString() == f->AsString())
                    at = i;
        setCurrentIndex(at);
        updating_ = false;
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    TFieldDataLink* list_;
    QVariantList keys_;
    bool updating_ = false;
};

// ---------------------------------------------------------------- date picker

class DatePickerView : public TStrictDateTimeEdit {
public:
    DatePickerView(TControl* c, QWidget* parent) : TStrictDateTimeEdit(QDate::currentDate(), parent), control_(c)
    {
        setCalendarPopup(true);
        refresh();
        connect(c, &TPersistent::PropertyChanged, this, [this](const QString& path) {
            if (path == QLatin1String("Date"))
                refresh();
        });
        connect(this, &QDateTimeEdit::dateChanged, this, [this](const QDate& d) {
            // setDate() in refresh() raises this signal too. Without the test, showing today's
            // date for an unset value would store it in the control and fire OnChange.
            if (updating_ || !control_)
                return;
            SetPropValue(control_, QStringLiteral("Date"), DateToStored(d));
            fireChange(control_);
        });
        // calendarWidget() gives a calendar only when the popup has been switched on, which is why
        // setCalendarPopup() comes first in this constructor.
        if (QCalendarWidget* cal = calendarWidget()) {
            connect(cal, &QCalendarWidget::clicked, this, [this] {
                if (control_ && control_->Events().OnCloseUp)
                    control_->Events().OnCloseUp(control_);
            });
            cal->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter is set on the calendar, so its Show event marks the moment the list drops
        // down.
        if (e->type() == QEvent::Show && control_ && control_->Events().OnDropDown)
            control_->Events().OnDropDown(control_);
        return TStrictDateTimeEdit::eventFilter(o, e);
    }

private:
    void refresh()
    {
        updating_ = true;
        const double stored = prop(control_, "Date").toDouble();
        // A stored value of 0 or less means that no date is set; today is shown then, without
        // being written back.
        setDate(stored > 0 ? StoredToDate(stored) : QDate::currentDate());
        updating_ = false;
    }
    QPointer<TControl> control_;
    bool updating_ = false;
};

// ---------------------------------------------------------------- path picture

// The picture class a picture file's extension names ("Unknown picture file
// extension" for one no picture class reads).
QString pictureClassOfExtension(const QString& file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib"))
        return QStringLiteral("TBitmap");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe") ||
        ext == QLatin1String("jfif"))
        return QStringLiteral("TJPEGImage");
    if (ext == QLatin1String("ico"))
        return QStringLiteral("TIcon");
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
        return QStringLiteral("TMetafile");
    // These formats depend on the image plugins present at run time. The class name is built from
    // the extension, so "photo.PNG" gives TPNGGraphic. The classes with names of their own are
    // tested above, because Qt may list their formats as well.
    if (!ext.isEmpty() && QImageReader::supportedImageFormats().contains(ext.toLatin1()))
        return QStringLiteral("T") + ext.toUpper() + QStringLiteral("Graphic");
    return {};
}

// Loads a picture file into a picture by its extension; throws with the
// reason when no picture class reads it or its content is damaged.
void loadPictureFile(TPicture* picture, const QString& file)
{
    const QString cls = pictureClassOfExtension(file);
    if (cls.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(QFileInfo(file).suffix()));
    // File and content are checked before the picture is touched: when this function throws for
    // either reason, the picture still holds what it had, and the caller decides whether to clear
    // it.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(QStringLiteral("Cannot open file \"%1\". %2").arg(file, f.errorString()));
    const QByteArray bytes = f.readAll();
    bool readable = false;
    if (cls == QLatin1String("TMetafile")) {
        // Metafiles are recognised by their own header test and do not pass through QImageReader.
        readable = MetafileKindOf(bytes) != TMetafileKind::None;
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, cls == QLatin1String("TBitmap")      ? QByteArray("bmp")
                                     : cls == QLatin1String("TJPEGImage") ? QByteArray("jpeg")
                                     : cls == QLatin1String("TIcon")      ? QByteArray("ico")
                                                                          : QFileInfo(file).suffix().toLower().toLatin1());
        // canRead() judges whether the data looks readable without decoding the image, which keeps
        // the check cheap for large files.
        readable = reader.canRead();
    }
    if (!readable)
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid: %1").arg(file));
    SetPictureFile(picture, cls, bytes);
}

// Draws a picture as an image control does: stretched over `r`, or at its
// own size at the top-left corner.
void paintImageControl(QPainter& p, const QRect& r, const TPicture* picture, bool stretch)
{
    if (!picture || picture->IsEmpty())
        return;
    p.save();
    p.setClipRect(r);
    const QSize own(picture->Width(), picture->Height());
    // A picture that reports no size of its own is stretched over the area, since drawing it at
    // that size would show nothing.
    picture->Draw(p, stretch || own.isEmpty() ? QRectF(r) : QRectF(r.topLeft(), QSizeF(own)));
    p.restore();
}

// The picture part of a TDBEditImage: the control's Picture, stretched when
// its AutoSize is on; its double click is the control's.
class EditImagePicture : public QWidget {
public:
    EditImagePicture(TControl* c, QWidget* parent) : QWidget(parent), control_(c) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!control_)
            return;
        QPainter p(this);
        paintImageControl(p, rect(), SubObject<TPicture>(control_, QStringLiteral("Picture")),
                          boolProp(control_, "AutoSize"));
    }
    // The control's double click is the picture's only (it does not reach the panel).
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        e->accept();
        if (e->button() == Qt::LeftButton && control_ && control_->Events().OnDblClick)
            control_->Events().OnDblClick(control_);
    }

private:
    QPointer<TControl> control_;
};

// TDBEditImage: a panel holding the picture above a bottom panel with the
// path edit (the bound text field) and the "..." button that picks a file.
// The picture always follows the path text.
class DBEditImageView : public QFrame, public TRunView {
public:
    DBEditImageView(TControl* c, QWidget* parent) : QFrame(parent), control_(c)
    {
        // Made in this order: path edit, bottom panel, button, picture.
        edit_ = new DBEditView(c, this);
        bottom_ = new QFrame(this);
        bottom_->installEventFilter(this);
        bottom_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        bottom_->setLineWidth(1);
        edit_->setParent(bottom_);
        button_ = new QPushButton(QStringLiteral("..."), bottom_);
        QFont small = button_->font();
        small.setPointSize(6);
        button_->setFont(small);
        button_->setEnabled(false);
        picture_ = new EditImagePicture(c, this);
        picture_->setMouseTracking(true);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(1, 1, 1, 1);
        lay->setSpacing(0);
        lay->addWidget(picture_, 1);
        lay->addWidget(bottom_);
        auto* row = new QHBoxLayout(bottom_);
        row->setContentsMargins(1, 1, 1, 1);
        row->setSpacing(0);
        row->addWidget(edit_, 1);
        row->addWidget(button_);
        button_->setFixedWidth(20);
        edit_->setFixedHeight(21);  // a path edit's own height
        // The bottom panel comes to 24 pixels: the edit's 21 and 3 more for the margins.
        // PaintCopy() takes this height over, so both stay in step.
        bottom_->setFixedHeight(edit_->height() + 3);
        setFrameStyle(QFrame::Panel | QFrame::Raised);

        link_ = new TFieldDataLink(this);
        FollowControlBinding(c, link_, [] {});
        // Connected after FollowControlBinding(), so that link_ already has the new field name
        // when dataFieldAssigned() asks for its field; Qt calls the handlers in the order of
        // connection.
        connect(c, &TPersistent::PropertyChanged, this, [this](const QString& path) {
            const QString top = path.section(QLatin1Char('.'), 0, 0);
            if (top == QLatin1String("DataField"))
                dataFieldAssigned();
            else if (top == QLatin1String("ReadOnly"))
                button_->setEnabled(!boolProp(control_, "ReadOnly"));
            else if (top == QLatin1String("Picture") || top == QLatin1String("AutoSize"))
                picture_->update();
        });
        connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) { EditChange(t); });
        connect(button_, &QPushButton::clicked, this, [this] { ButtonClick(); });
        dataFieldAssigned();
        // The edit was filled by its own constructor, before its textChanged was connected here,
        // so the first picture has to be loaded by hand.
        EditChange(edit_->text());
    }

    bool CommitEdit() override { return edit_->CommitEdit(); }

    bool PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row) override
    {
        TField* f = link_->Field();
        if (!f || f->DataSet() != dataSet)
            return false;
        const QString path = dataSet->textAt(row, f->Index());
        p.fillRect(r, palette().color(QPalette::Window));
        PaintControlFrame(p, r, this, QFrame::Panel, true, 1);
        // The parts are laid out by hand like the live layout. For a copy of 100 by 80 at the
        // origin with a 24 pixel bottom panel, that panel covers y 55 to 78 and the picture y 1 to
        // 54.
        const QRect bottom(r.left() + 1, r.bottom() - bottom_->height(), r.width() - 2, bottom_->height());
        const QRect pictureArea(r.left() + 1, r.top() + 1, r.width() - 2, bottom.top() - r.top() - 1);
        if (const TPicture* pic = copyPicture(path))
            paintImageControl(p, pictureArea, pic, boolProp(control_, "AutoSize"));
        // The 22 pixels are the 20 of the button and one at each side: a bottom panel of width 98
        // gives a 76 pixel edit, followed directly by the button.
        const QRect editArea(bottom.left() + 1, bottom.top() + 1, bottom.width() - 22, bottom.height() - 2);
        paintTextBox(p, editArea, path, this);
        QStyleOptionButton b;
        b.initFrom(button_);
        b.rect = QRect(editArea.right() + 1, editArea.top(), 20, editArea.height());
        b.text = QStringLiteral("...");
        p.save();
        p.setFont(button_->font());
        style()->drawControl(QStyle::CE_PushButton, &b, &p, button_);
        p.restore();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The press would otherwise travel up to the parent as a double click on the panel; the
        // control's OnDblClick belongs to the picture alone.
        if (watched == bottom_ && e->type() == QEvent::MouseButtonDblClick)
            return true;  // not the control's double click
        return QFrame::eventFilter(watched, e);
    }

private:
    // When the path edit then has a field whose data set exists, the button
    // may be used exactly while the control is not read-only.
    void dataFieldAssigned()
    {
        TField* f = link_->Field();
        if (f && f->DataSet())
            button_->setEnabled(!boolProp(control_, "ReadOnly"));
    }

    // The picture follows the path text: a file of that name is loaded by its
    // extension, anything else empties the picture.
    void EditChange(const QString& text)
    {
        if (!control_)
            return;
        auto* picture = SubObject<TPicture>(control_, QStringLiteral("Picture"));
        const QString file = ResolvePicturePath(text);
        // No file of that name is an ordinary state while a path is being typed, so it empties the
        // picture without a message. A file that exists but cannot be loaded is reported.
        if (file.isEmpty()) {
            picture->Clear();
        } else {
            try {
                loadPictureFile(picture, file);
            } catch (const Exception& e) {
                picture->Clear();
                ReportDataViewError(e.message());
            }
        }
        picture_->setToolTip(text);
        // The control's caption is kept empty, because the path is shown by the edit and not by
        // the panel.
        control_->SetCaption(QString());
        picture_->update();
    }

    void ButtonClick()
    {
        TField* f = link_->Field();
        if (!f)
            return;
        FileDialogRequest r;
        r.title = QStringLiteral("打开");
        r.filter = PictureFileFilter();
        if (!Dialogs().openFile(r) || r.fileName.isEmpty())
            return;
        try {
            TDataSet* ds = f->DataSet();
            // Edit() is called only when the record is not being edited or inserted yet; a refusal
            // arrives as an exception and is reported below.
            if (ds->State() != dsEdit && ds->State() != dsInsert)
                ds->Edit();
            // Only the field is written. The path edit follows through its own link, and its
            // textChanged then loads the picture, so a picked file takes the same way as a typed
            // one.
            f->setAsString(QFileInfo(r.fileName).absoluteFilePath());
        } catch (const Exception& e) {
            ReportDataViewError(e.message());
        }
    }

    // The picture another record's path names (kept for the next copies).
    const TPicture* copyPicture(const QString& path)
    {
        const QString file = ResolvePicturePath(path);
        if (file.isEmpty())
            return nullptr;
        const QDateTime stamp = QFileInfo(file).lastModified();
        auto it = copies_.find(file);
        // The modification time is part of the test, so a file that was overwritten under the same
        // name is read again.
        if (it == copies_.end() || it->stamp != stamp) {
            // The whole cache is dropped once it holds more than 32 files. Entries that are still
            // needed come back with the next repaint.
            if (copies_.size() > 32)
                copies_.clear();
            CopyPicture entry{stamp, std::shared_ptr<TPicture>(NewPicture().release())};
            try {
                loadPictureFile(entry.picture.get(), file);
            } catch (const Exception&) {
                // A damaged file is kept as an empty picture. Later repaints then neither read it
                // again nor report an error while painting.
                entry.picture->Clear();
            }
            it = copies_.insert(file, entry);
        }
        return it->picture.get();
    }

    struct CopyPicture {
        QDateTime stamp;
        std::shared_ptr<TPicture> picture;
    };
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    EditImagePicture* picture_;
    QFrame* bottom_;
    DBEditView* edit_;
    QPushButton* button_;
    QHash<QString, CopyPicture> copies_;
};

}  // namespace

// ---------------------------------------------------------------- data link

TFieldDataLink::TFieldDataLink(QObject* parent) : QObject(parent) {}

// The same source is ignored, so that a property change unrelated to it does not cut the
// connections or make the view load its value again.
void TFieldDataLink::SetDataSource(TDataSource* source)
{
    if (source_ == source)
        return;
    source_ = source;
    rebind();
}

// No connection depends on the field name, as the signals come from the source and Field() looks
// the name up at each call. Telling the view is enough.
void TFieldDataLink::SetFieldName(const QString& name)
{
    if (fieldName_ == name)
        return;
    fieldName_ = name;
    if (OnDataChange)
        OnDataChange();
}

TDataSet* TFieldDataLink::DataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

// The field is looked up each time instead of being kept, so a data set that was closed or opened
// again cannot leave a stale pointer here. A closed set, an empty name or an unknown field gives
// nullptr.
TField* TFieldDataLink::Field() const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty())
        return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::Editing() const
{
    TDataSet* ds = DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The link, the field and the data set can each forbid changes. A true result also means that
// Field() is not null, on which Edit() relies.
bool TFieldDataLink::CanModify() const
{
    TField* f = Field();
    return !ReadOnly && f && !f->ReadOnly && f->DataSet()->CanModify();
}

// Views call this before every write. It gives true at once when the record is already being
// edited, asks the source otherwise, and turns an exception into a message and false, so callers
// need no handler of their own.
bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    try {
        return source_->EditForControl();
    } catch (const Exception& e) {
        ReportDataViewError(e.message());
    }
    return false;
}

// Drops all connections to the old source and builds those to the new one. The view is told at the
// end in any case, so that it empties itself when there is no source left.
void TFieldDataLink::rebind()
{
    for (auto& c : connections_)
        disconnect(c);
    connections_.clear();
    if (source_) {
        connections_.push_back(connect(source_, &TDataSource::DataChange, this, [this](TField* f) {
            // A null field means that the whole record changed; otherwise only a change of this
            // link's own field concerns the view.
            if (!f || f == Field()) {
                if (OnDataChange)
                    OnDataChange();
                modified_ = false;  // the record's value is shown again
            }
        }));
        connections_.push_back(connect(source_, &TDataSource::StateChange, this, [this] {
            if (OnStateChange)
                OnStateChange();
        }));
        connections_.push_back(connect(source_, &TDataSource::DataSetChanged, this, [this] {
            // The record writer moves to the new data set before the view is told. The pending
            // mark is cleared too, as it belonged to a record of the old set.
            watchDataSet();
            modified_ = false;
            if (OnDataChange)
                OnDataChange();
        }));
    }
    watchDataSet();
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

// Registers UpdateRecord() with the data set, but just for links that have a write function; links
// that write at once need no call before a post. The old registration is removed first, so a link
// is never known to two data sets.
void TFieldDataLink::watchDataSet()
{
    TDataSet* ds = updateData_ ? DataSet() : nullptr;
    if (writerSet_ == ds)
        return;
    if (writerSet_)
        writerSet_->RemoveRecordWriter(this);
    writerSet_ = ds;
    if (ds)
        ds->AddRecordWriter(this, [this] { UpdateRecord(); });
}

void TFieldDataLink::SetUpdateData(std::function<void()> write)
{
    // An empty function takes the link off the data set's list, since watchDataSet() then aims at
    // no data set.
    updateData_ = std::move(write);
    watchDataSet();
}

void TFieldDataLink::UpdateRecord()
{
    // Does nothing for an untouched control, so a post of other fields does not write this one
    // again.
    if (!modified_ || !updateData_)
        return;
    if (Field())
        updateData_();
    modified_ = false;
}

void TFieldDataLink::Reset()
{
    // Gives up a pending change: with the mark gone nothing is written, and OnDataChange lets the
    // view load the field's value again.
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void FollowControlBinding(TControl* control, TFieldDataLink* link, std::function<void()> changed,
                          const QStringList& more)
{
    // Each setter may call OnDataChange, so a view that has its callback installed can refresh
    // more than once here, first with the new source and the old field name. ReadOnly is set first
    // and is therefore already valid in these calls.
    auto apply = [control, link] {
        link->ReadOnly = control->FindProp(QStringLiteral("ReadOnly")) && boolProp(control, "ReadOnly");
        link->SetDataSource(sourceOf(control));
        link->SetFieldName(textProp(control, "DataField"));
    };
    apply();
    // A closed window frees its controls before its widgets, which the event
    // loop deletes later: from then on the view's link must hear nothing of
    // the data set, since every handler reads the control.
    QObject::connect(control, &QObject::destroyed, link, [link] {
        // The callbacks go first, because the last two calls would otherwise reach the view
        // through OnDataChange while its control is being destroyed.
        link->OnDataChange = nullptr;
        link->OnStateChange = nullptr;
        link->SetUpdateData(nullptr);
        link->SetDataSource(nullptr);
    });
    // Binding properties are applied to the link before the view refreshes. The names in more
    // concern the looks alone and leave the link untouched. Just the first part of the path is
    // compared, so a change inside "Items" counts as "Items".
    QObject::connect(control, &TPersistent::PropertyChanged, link, [apply, changed, more](const QString& path) {
        const QString top = path.section(QLatin1Char('.'), 0, 0);
        if (top == QLatin1String("DataSource") || top == QLatin1String("DataField") || top == QLatin1String("ReadOnly")) {
            apply();
            changed();
        } else if (more.contains(top)) {
            changed();
        }
    });
}

void SetDataViewErrorHandler(std::function<void(const QString&)> handler)
{
    errorHandler() = std::move(handler);
}

// The one way for the views to report an error. An installed handler replaces the message box, for
// example to collect the messages instead of stopping for each.
void ReportDataViewError(const QString& message)
{
    if (errorHandler())
        errorHandler()(message);
    else
        ShowMessage(message);
}

void SetPicturePathBase(std::function<QString()> base)
{
    pathBase() = std::move(base);
}

QString ResolvePicturePath(const QString& path)
{
    // Empty input, a relative path without a base and a name that is no existing file all give an
    // empty text; callers take that as "no picture". A result is always absolute, which also makes
    // it fit as a key of the picture cache.
    QString p = path.trimmed();
    if (p.isEmpty())
        return {};
    // Stored paths may use backslashes; Qt's path functions expect forward slashes on every
    // platform.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(p)) {
        const QString base = pathBase() ? pathBase()() : QString();
        if (base.isEmpty())
            return {};
        p = QDir(base).filePath(p);
    }
    const QFileInfo info(p);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

QString PictureFileFilter()
{
    const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("位图"), QStringLiteral("*.bmp")},
        {QStringLiteral("JPEG 图像"), QStringLiteral("*.jpg;*.jpeg")},
        {QStringLiteral("PNG 图像"), QStringLiteral("*.png")},
        {QStringLiteral("GIF 图像"), QStringLiteral("*.gif")},
        {QStringLiteral("TIFF 图像"), QStringLiteral("*.tif;*.tiff")},
        {QStringLiteral("图标"), QStringLiteral("*.ico")},
        {QStringLiteral("图元文件"), QStringLiteral("*.wmf;*.emf")},
    };
    QStringList all;
    for (const auto& k : kinds)
        all << k.second;
    // Description and patterns alternate, separated by bars, with the patterns repeated in the
    // visible text: the icon entry becomes "|图标 (*.ico)|*.ico". Placeholder %1 occurs twice and is
    // filled by a single arg() call.
    QString filter = QStringLiteral("所有图像 (%1)|%1").arg(all.join(QLatin1Char(';')));
    for (const auto& k : kinds)
        filter += QStringLiteral("|%1 (%2)|%2").arg(k.first, k.second);
    return filter + QStringLiteral("|所有文件 (*.*)|*.*");
}

double DateToStored(const QDate& d)
{
    // Days are counted from 30 December 1899, so 1 January 2000 becomes 36526. Earlier dates
    // become negative.
    return double(QDate(1899, 12, 30).daysTo(d));
}

QDate StoredToDate(double days)
{
    // The conversion to a whole number cuts off the fraction, so 36526.75 still gives 1 January
    // 2000.
    return QDate(1899, 12, 30).addDays(qint64(days));
}

// ---------------------------------------------------------------- picture box

const char* const kPictureMimeType = "application/x-qelor-picture";

namespace {

const QStringList kWmfMimeTypes = {QStringLiteral("image/x-wmf"), QStringLiteral("image/wmf"),
                                   QStringLiteral("windows/metafile")};
const QStringList kEmfMimeTypes = {QStringLiteral("image/x-emf"), QStringLiteral("image/emf")};

// A picture's class and stored bytes, as the clipboard carries them in the
// program's own picture format.
QByteArray pictureClip(const TPicture* picture)
{
    // Takes the bytes through the picture's "Data" property, the same one into which
    // PasteFromClipboard() puts them back.
    QVariant v;
    picture->GetDefinedValue(QStringLiteral("Data"), v);
    return v.toByteArray();
}

}  // namespace

TDBImageExView::TDBImageExView(TControl* control, QWidget* parent)
    : QFrame(parent), control_(control), picture_(NewPicture())
{
    setFocusPolicy(boolProp(control, "TabStop") ? Qt::StrongFocus : Qt::ClickFocus);
    // The view fills its client area itself at every paint, so Qt need not clear it first, which
    // avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    link_ = new TFieldDataLink(this);
    link_->OnDataChange = [this] { dataChanged(); };
    // Installing the write function makes the link register with the data set, which then calls
    // writePicture() through UpdateRecord() when it collects the record.
    link_->SetUpdateData([this] { writePicture(); });
    connect(picture_.get(), &TPersistent::PropertyChanged, this, [this] { pictureChanged(); });
    FollowControlBinding(control, link_, [this] { applyBorder(); update(); },
                         {"Center", "ShrinkToFit", "ZoomToFit", "Stretch", "BorderStyle", "Color", "AutoDisplay"});
    applyBorder();
    dataChanged();
}

TDBImageExView::~TDBImageExView() = default;

bool TDBImageExView::flag(const char* name) const
{
    return control_ && boolProp(control_, name);
}

void TDBImageExView::applyBorder()
{
    // A single border is a sunken edge (the controls are 3-D).
    const bool single = control_ && prop(control_, "BorderStyle").toInt() == 1;
    setFrameStyle(single ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

// A new record (or a reread value): the picture is dropped and, with
// AutoDisplay, loaded from the field.
void TDBImageExView::dataChanged()
{
    // writePicture() changes the field, and the change comes back here as new data. Dropping the
    // picture now would lose it in the middle of the write.
    if (writing_)
        return;
    inDataChange_ = true;
    // Clearing signals a change of the picture, which pictureChanged() would take for an edit by
    // the user; the flag marks it as the view's own doing.
    picture_->Clear();
    inDataChange_ = false;
    loaded_ = false;
    if (!control_ || flag("AutoDisplay"))
        LoadPicture();
    update();
}

void TDBImageExView::LoadPicture()
{
    TField* f = link_->Field();
    // A picture is loaded once for each record until dataChanged() resets the mark. Fields that
    // hold no blob are left alone, while a missing field still counts as an attempt.
    if (loaded_ || (f && !f->IsBlob()))
        return;
    LoadPictureFromBlob(work_, picture_.get(), f, false, OnLoadCustomImage);
    loaded_ = true;  // also when nothing was found: the attempt counts
    update();
}

// Every change of the picture after it was loaded is a change of the record.
void TDBImageExView::pictureChanged()
{
    if (inDataChange_)
        return;
    // The first change after a reset is the loading itself and just sets loaded_. From then on
    // each change marks the link, so that the picture is written with the record.
    if (loaded_)
        link_->Modified();
    loaded_ = true;
    update();
}

// Writes the picture into the field in its own format; an empty picture
// clears the field. A write that fails restores the field's old value and
// throws, which stops the post: the picture stays pending in the control.
void TDBImageExView::writePicture()
{
    TField* f = link_->Field();
    if (!f)
        return;
    const QVariant old = f->AsVariant();
    writing_ = true;
    try {
        if (picture_->IsEmpty())
            f->Clear();
        else
            f->setAsBytes(picture_->FileBytes());
    } catch (...) {
        try {
            // The old value is put back only if the failed write has altered the field. An error
            // during this is swallowed, so that the first exception reaches the caller.
            if (f->AsVariant() != old)
                f->setAsVariant(old);
        } catch (...) {
        }
        writing_ = false;
        // Field changes come back through the link's DataChange handler, which clears the pending
        // mark; it is set again before the exception goes on.
        link_->Modified();
        throw;
    }
    writing_ = false;
}

bool TDBImageExView::CommitEdit()
{
    // Outside the edit state nothing can be written, so the control may be left.
    if (!link_->Editing())
        return true;
    try {
        link_->UpdateRecord();
        return true;
    } catch (const Exception& e) {
        // The picture stays pending, so leaving the control or posting tries again. EAbort has no
        // message but keeps the focus here just the same.
        link_->Modified();
        if (!dynamic_cast<const EAbort*>(&e))
            ReportDataViewError(e.message());
    }
    return false;
}

bool TDBImageExView::AssignPicture(const QString& className, const QByteArray& fileBytes)
{
    if (!link_->Edit())
        return false;
    // Set before the picture changes, so that pictureChanged() sees a loaded box and marks the
    // record as modified. Without it a first assignment would pass for loading.
    loaded_ = true;
    SetPictureFile(picture_.get(), className, fileBytes);
    pictureChanged();
    return true;
}

void TDBImageExView::CopyToClipboard()
{
    if (picture_->IsEmpty())
        return;
    // The clipboard takes ownership of this object in setMimeData(). It carries two forms: a
    // general one for other programs, and the program's own format with the picture's class and
    // unchanged bytes.
    auto* data = new QMimeData;
    const QString cls = picture_->GraphicClassName();
    if (cls == QLatin1String("TMetafile")) {
        const bool enhanced = MetafileKindOf(picture_->FileBytes()) == TMetafileKind::Enhanced;
        data->setData((enhanced ? kEmfMimeTypes : kWmfMimeTypes).first(), picture_->FileBytes());
    } else if (cls == QLatin1String("TIcon")) {
        // An icon goes as a bitmap of its own size.
        QImage bitmap(picture_->Image().size(), QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        QPainter p(&bitmap);
        p.drawImage(0, 0, picture_->Image());
        // The painter is ended before the image is handed on, as an image must not be passed
        // around while it is being painted.
        p.end();
        data->setImageData(bitmap);
    } else {
        data->setImageData(picture_->Image());
    }
    data->setData(QLatin1String(kPictureMimeType), pictureClip(picture_.get()));
    QApplication::clipboard()->setMimeData(data);
}

void TDBImageExView::CutToClipboard()
{
    // The edit state is obtained before anything is copied, so a refused cut changes neither the
    // clipboard nor the picture.
    if (picture_->IsEmpty() || !link_->Edit())
        return;
    CopyToClipboard();
    picture_->Clear();
    pictureChanged();
}

void TDBImageExView::PasteFromClipboard()
{
    if (!link_->Edit())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    auto firstOf = [data](const QStringList& types) {
        for (const QString& t : types)
            if (data->hasFormat(t))
                return data->data(t);
        return QByteArray();
    };
    inDataChange_ = true;  // one change signal after the attempt, below
    // The forms are tried in a fixed order: an image, stored as a bitmap, then a metafile with the
    // enhanced kind first, then the program's own format. The first match wins.
    if (data && data->hasImage()) {
        QByteArray bmp;
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32).save(&buf, "BMP");
        SetPictureFile(picture_.get(), QStringLiteral("TBitmap"), bmp);
    } else if (const QByteArray mf = data ? firstOf(kEmfMimeTypes + kWmfMimeTypes) : QByteArray(); !mf.isEmpty()) {
        SetPictureFile(picture_.get(), QStringLiteral("TMetafile"), mf);
    } else if (data && data->hasFormat(QLatin1String(kPictureMimeType))) {
        picture_->SetDefinedValue(QStringLiteral("Data"), data->data(QLatin1String(kPictureMimeType)));
    }
    inDataChange_ = false;
    // A paste into a box whose picture was not loaded yet is a change too.
    loaded_ = true;
    pictureChanged();
}

// Chooses where the picture goes; left and top are inside, right and bottom just outside, unlike
// QRect. TDBImage knows Stretch, which fills the whole area, while the other class uses
// ShrinkToFit and ZoomToFit and leaves the size to FitPictureRect().
TRect TDBImageExView::drawRectIn(const QRect& client, const TPicture* picture) const
{
    const int pw = picture->Width(), ph = picture->Height();
    const int cw = client.width(), ch = client.height();
    const TRect whole{client.left(), client.top(), client.left() + cw, client.top() + ch};
    if (control_ && control_->InheritsFrom(QStringLiteral("TDBImage"))) {
        if (flag("Stretch"))
            return whole;
    } else if ((flag("ShrinkToFit") && (ph > ch || pw > cw)) || (flag("ZoomToFit") && (ph < ch || pw < cw))) {
        return FitPictureRect(whole, pw, ph);
    }
    // Centring also works for a picture larger than the area: a width of 140 in 100 gives an
    // offset of -20, and the clip in paintPicture() cuts 20 pixels off each side. Without Center
    // the top-left corners meet.
    const int left = client.left() + (flag("Center") ? (cw - pw) / 2 : 0);
    const int top = client.top() + (flag("Center") ? (ch - ph) / 2 : 0);
    return {left, top, left + pw, top + ph};
}

TRect TDBImageExView::DrawRect() const
{
    return drawRectIn(contentsRect(), picture_.get());
}

// Draws a picture into the client area by the fitting rules; the margins
// keep the background.
void TDBImageExView::paintPicture(QPainter& p, const QRect& client, const TPicture* picture, bool copy) const
{
    QColor bg = control_ ? ColorToQColor(prop(control_, "Color").toInt()) : QColor(Qt::white);
    if (!bg.isValid())
        bg = palette().color(QPalette::Base);
    p.fillRect(client, bg);
    // A copy has its own loaded picture, so the loaded_ mark of the live box does not apply to it.
    if (loaded_ || copy) {
        if (!picture->IsEmpty()) {
            const TRect r = drawRectIn(client, picture);
            p.save();
            p.setClipRect(client);
            picture->Draw(p, QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
            p.restore();
        }
        return;
    }
    // With AutoDisplay off a record starts without its picture. The field's label, or its name, or
    // the control's name stands in parentheses until a double click or Enter loads the picture.
    TField* f = link_->Field();
    const QString label = f ? (f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel)
                            : (control_ ? control_->Name() : QString());
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(client, Qt::AlignCenter, QLatin1Char('(') + label + QLatin1Char(')'));
}

void TDBImageExView::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect client = contentsRect();
    paintPicture(p, client, picture_.get(), false);
    if (hasFocus()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.setBrush(Qt::NoBrush);
        // An outline drawn with a one pixel pen reaches one pixel past width and height, so both
        // are reduced to keep it inside the client area.
        p.drawRect(client.adjusted(0, 0, -1, -1));
    }
}

// The copy of another record in a control grid: the picture of that
// record's field, drawn by the same rules, without the focus frame.
bool TDBImageExView::PaintCopy(QPainter& p, const QRect& r, const TDataSet* dataSet, int row)
{
    TField* f = link_->Field();
    if (!f || f->DataSet() != dataSet)
        return false;
    auto copy = NewPicture();
    // The row's bytes are loaded into a temporary picture, so the live one and its pending change
    // stay untouched. A field that is no blob has nothing to load, and the copy shows what the
    // live box shows.
    if (f->IsBlob()) {
        const QVariant v = dataSet->valueAt(row, f->Index());
        LoadPictureFromBytes(dataSet->isNullAt(row, f->Index()) ? QByteArray() : v.toByteArray(), copy.get(),
                             OnLoadCustomImage);
    } else {
        copy->Assign(picture_.get());
    }
    const int m = frameWidth();
    if (m > 0)
        PaintControlFrame(p, r, this, QFrame::StyledPanel, false, m);
    paintPicture(p, r.adjusted(m, m, -m, -m), copy.get(), true);
    return true;
}

void TDBImageExView::keyPressEvent(QKeyEvent* e)
{
    // Other modifiers, such as the one for the number pad, are masked out so that they do not
    // break the exact comparisons below.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int k = e->key();
    if ((k == Qt::Key_Insert && mods == Qt::ShiftModifier) || (k == Qt::Key_V && mods == Qt::ControlModifier))
        PasteFromClipboard();
    else if ((k == Qt::Key_Insert && mods == Qt::ControlModifier) || (k == Qt::Key_C && mods == Qt::ControlModifier))
        CopyToClipboard();
    else if ((k == Qt::Key_Delete && mods == Qt::ShiftModifier) || (k == Qt::Key_X && mods == Qt::ControlModifier))
        CutToClipboard();
    else if (k == Qt::Key_Delete && mods == Qt::ControlModifier) {
        if (!picture_->IsEmpty() && link_->Edit())
            picture_->Clear();
    } else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        LoadPicture();
    else if (k == Qt::Key_Escape || (k == Qt::Key_Z && mods == Qt::ControlModifier))
        link_->Reset();
    else {
        QFrame::keyPressEvent(e);
        return;
    }
    update();
}

void TDBImageExView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && flag("TabStop") && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(e);
}

void TDBImageExView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Loads the picture when AutoDisplay has left it out; once it is loaded this does nothing, and
    // the event goes on to the base class either way.
    if (e->button() == Qt::LeftButton)
        LoadPicture();
    QFrame::mouseDoubleClickEvent(e);
}

void TDBImageExView::focusInEvent(QFocusEvent* e)
{
    // The focus frame is part of paintEvent(), so gaining the focus needs a repaint, and losing it
    // needs one as well.
    update();
    QFrame::focusInEvent(e);
}

void TDBImageExView::focusOutEvent(QFocusEvent* e)
{
    update();
    QFrame::focusOutEvent(e);
}

void TDBImageExView::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // A fitted or centred picture changes its place with the size of the box, so the whole area is
    // repainted and not just the uncovered strip.
    update();
}

// Maps the control classes to their views by name and has to run before views for these classes
// are asked for. The parent passed to a factory owns the new widget.
void RegisterDataViews()
{
    RegisterRunViewFactory(QStringLiteral("TDBEdit"), [](TControl* c, QWidget* p) { return new DBEditView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBMemo"), [](TControl* c, QWidget* p) { return new DBMemoView(c, p); });
    RegisterRichEditView();
    RegisterRunViewFactory(QStringLiteral("TDBText"), [](TControl* c, QWidget* p) { return new DBTextView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBCheckBox"), [](TControl* c, QWidget* p) { return new DBCheckView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBComboBox"), [](TControl* c, QWidget* p) { return new DBComboView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBLookupComboBox"),
                           [](TControl* c, QWidget* p) { return new DBLookupComboView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDateTimePicker"),
                           [](TControl* c, QWidget* p) { return new DatePickerView(c, p); });
    // Both picture classes share one view; drawRectIn() asks the control's class to tell their
    // fitting rules apart.
    RegisterRunViewFactory(QStringLiteral("TDBImage"), [](TControl* c, QWidget* p) { return new TDBImageExView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBImageEx"),
                           [](TControl* c, QWidget* p) { return new TDBImageExView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBEditImage"),
                           [](TControl* c, QWidget* p) { return new DBEditImageView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBCtrlGrid"),
                           [](TControl* c, QWidget* p) { return new TDBCtrlGridView(c, p); });
}
