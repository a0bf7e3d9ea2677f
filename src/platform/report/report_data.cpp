/*
 * Lets the report engine read a data set through its row interface and turns field values into
 * printed text. Calls pass straight to the data set, which is not owned and must outlive the
 * adapter. FieldIndex supplies the index that the other field methods take; they do not check it
 * or the open state themselves. BeginRun and EndRun bracket a run and put the data set back on its
 * earlier record.
 */
#include "platform/report/report_data.h"

#include "platform/db/dataset.h"
#include "platform/grid/grid_format.h"

QString ReportFieldDisplayText(const TField* field)
{
    if (!field || field->IsNull())
        return QString();
    // Tested before the display format, so a memo prints its full text even when a format is set.
    if (IsMemoFieldType(field->DataType()))
        return field->AsString();
    if (!field->DisplayFormat.isEmpty())
        return FormatValue(field->DisplayFormat, field->AsVariant());
    return field->DisplayText();
}

TDataSetReportSource::TDataSetReportSource(TDataSet* dataSet) : dataSet_(dataSet) {}

QString TDataSetReportSource::Name() const { return dataSet_->Name(); }
bool TDataSetReportSource::Active() const { return dataSet_->Active(); }
void TDataSetReportSource::First() { dataSet_->First(); }
void TDataSetReportSource::Next() { dataSet_->Next(); }
// A closed data set counts as ended, so a loop that tests Eof first never calls Next on it.
bool TDataSetReportSource::Eof() const { return !dataSet_->Active() || dataSet_->Eof(); }
int TDataSetReportSource::RecordCount() const { return dataSet_->Active() ? dataSet_->RecordCount() : 0; }

int TDataSetReportSource::FieldIndex(const QString& name) const
{
    if (!dataSet_->Active())
        return -1;
    const TField* f = dataSet_->FindField(name);
    return f ? f->Index() : -1;
}

QString TDataSetReportSource::FieldName(int field) const { return dataSet_->Fields[field]->FieldName(); }

TReportFieldKind TDataSetReportSource::FieldKind(int field) const
{
    // The first matching test decides, so the memo test comes ahead of the blob test at the end.
    const TFieldType t = dataSet_->Fields[field]->DataType();
    if (IsMemoFieldType(t))
        return TReportFieldKind::Memo;
    if (IsTextFieldType(t))
        return TReportFieldKind::Text;
    if (IsIntegerFieldType(t))
        return TReportFieldKind::Integer;
    if (IsFloatFieldType(t))
        return TReportFieldKind::Float;
    if (t == ftBoolean)
        return TReportFieldKind::Boolean;
    if (IsDateTimeFieldType(t))
        return TReportFieldKind::DateTime;
    if (IsBlobFieldType(t))
        return TReportFieldKind::Blob;
    return TReportFieldKind::Other;
}

QVariant TDataSetReportSource::Value(int field) const
{
    const TField* f = dataSet_->Fields[field];
    // Null becomes an invalid QVariant, which a caller can tell from 0 or an empty text.
    return f->IsNull() ? QVariant() : f->AsVariant();
}

QString TDataSetReportSource::Text(int field) const { return ReportFieldDisplayText(dataSet_->Fields[field]); }

QByteArray TDataSetReportSource::Bytes(int field) const
{
    const TField* f = dataSet_->Fields[field];
    return f->IsNull() ? QByteArray() : f->AsBytes();
}

QString TDataSetReportSource::DisplayLabel(int field) const
{
    const TField* f = dataSet_->Fields[field];
    return f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel;
}

// Runs may nest, and only the outermost one saves the position. The value -1 records that the data
// set was closed, so EndRun has nothing to restore.
void TDataSetReportSource::BeginRun()
{
    // Controls stay enabled: detail data sets follow the master record
    // through its change notifications while the report walks it.
    if (runs_++ == 0)
        bookmark_ = dataSet_->Active() ? dataSet_->GetBookmark() : -1;
}

void TDataSetReportSource::EndRun()
{
    // With two runs open, the first EndRun lowers the count to 1 and returns; the second reaches 0
    // and goes on to restore. A call without a matching BeginRun does nothing.
    if (runs_ == 0 || --runs_ > 0)
        return;
    // Only a data set the run moved goes back (moving would post an edit).
    if (dataSet_->Active() && bookmark_ >= 0 && dataSet_->GetBookmark() != bookmark_ &&
        dataSet_->BookmarkValid(bookmark_))
        dataSet_->GotoBookmark(bookmark_);
}
