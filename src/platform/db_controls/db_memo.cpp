// The data-aware memo.
#include "platform/db_controls/db_memo.h"

#include "platform/exception_path.h"
#include "platform/db/dataset.h"

// QPlainTextEdit::setReadOnly is called by its qualified name because the class's own SetReadOnly
// records the owner's switch, while this one sets what the widget accepts.
TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    QPlainTextEdit::setReadOnly(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for setPlainText, so without this test a text loaded from the
        // field would be written straight back and put the data set into edit mode.
        if (!loading_)
            userEdited();
    });
}

TDBMemo::~TDBMemo()
{
    for (const auto& c : connections_)
        disconnect(c);
}

void TDBMemo::SetDataSource(TDataSource* source)
{
    if (source_ == source)
        return;
    source_ = source;
    rebind();
}

void TDBMemo::SetDataField(const QString& field)
{
    if (dataField_ == field)
        return;
    dataField_ = field;
    LoadFromField();
}

TField* TDBMemo::Field() const
{
    if (!source_ || dataField_.isEmpty())
        return nullptr;
    TDataSet* ds = source_->DataSet();
    if (!ds || !ds->Active())
        return nullptr;
    return ds->FindField(dataField_);
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    applyEditable();
}

bool TDBMemo::CanEdit() const
{
    TField* f = Field();
    if (readOnly_ || !f || !IsMemoFieldType(f->DataType()) || f->ReadOnly)
        return false;
    TDataSet* ds = f->DataSet();
    if (!ds->CanModify())
        return false;
    // A record is needed to hold the text.
    return ds->State() == dsInsert || !ds->IsEmpty();
}

void TDBMemo::applyEditable()
{
    QPlainTextEdit::setReadOnly(!CanEdit());
}

void TDBMemo::rebind()
{
    // The old connections go first; otherwise the previous source would still reload this control.
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    if (source_) {
        connections_.push_back(connect(source_, &TDataSource::DataChange, this, [this](TField* f) {
            // A change raised by userEdited's own write is skipped, since reloading then would
            // disturb the typing. A null field reloads too; another field's change does not.
            if (writing_ || (f && f != Field()))
                return;
            LoadFromField();
        }));
        connections_.push_back(connect(source_, &TDataSource::StateChange, this, [this] { applyEditable(); }));
        connections_.push_back(connect(source_, &TDataSource::DataSetChanged, this, [this] { LoadFromField(); }));
    }
    LoadFromField();
}

void TDBMemo::LoadFromField()
{
    TField* f = Field();
    TDataSet* ds = f ? f->DataSet() : nullptr;
    const bool hasRecord = ds && (ds->State() == dsInsert || !ds->IsEmpty());
    const QString text = f && hasRecord ? f->AsString() : QString();
    loading_ = true;
    // setPlainText resets the cursor and the undo history, so an equal text is left alone.
    if (toPlainText() != text)
        setPlainText(text);
    loading_ = false;
    changed_ = false;
    applyEditable();
}

void TDBMemo::userEdited()
{
    TField* f = Field();
    if (!f || !CanEdit()) {
        LoadFromField();
        return;
    }
    TDataSet* ds = f->DataSet();
    // Copied before edit mode is requested: the DataSetChanged handler does not look at writing_
    // and may reload the control meanwhile.
    const QString text = toPlainText();
    bool written = false;
    writing_ = true;
    GuardedCall([&] {
        if (ds->State() != dsEdit && ds->State() != dsInsert && !source_->EditForControl())
            return;
        f->setAsString(text);
        // Set last, so it stays false when the source refuses edit mode or setAsString throws.
        written = true;
    });
    writing_ = false;
    if (!written) {
        // The record refused the change: show what the field holds.
        LoadFromField();
        return;
    }
    changed_ = true;
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (OnExit)
        OnExit();
}
