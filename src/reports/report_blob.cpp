/*
 * Turns a report with its bands into the byte blob of the database row and back, and resets
 * reports to a known state. Writing and reading share ReportBandOrder, whose positions give the
 * band codes, so changing that order changes the meaning of blobs already stored. Saving refreshes
 * the data set keywords first, then writes the blob and posts the row. Reading checks each length
 * against the bytes left before it cuts out a stream.
 */
#include "reports/report_blob.h"

#include "core/data_module.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/components/component_stream.h"

#include <QtEndian>

namespace {

// The caller must have checked that four bytes are left at pos; nothing is checked here.
qint32 readInt32(const QByteArray& blob, qsizetype pos)
{
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(blob.constData() + pos));
}

void appendInt32(QByteArray& blob, qint32 v)
{
    char bytes[4];
    qToLittleEndian<qint32>(v, reinterpret_cast<uchar*>(bytes));
    blob.append(bytes, 4);
}

// The code is written only when above 0, so the report's own stream (code 0) has a 4-byte head and
// a band an 8-byte one. A detail band of 300 bytes starts with 2C 01 00 00 03 00 00 00. The length
// counts the stream alone, not the head.
void appendStream(QByteArray& blob, const QByteArray& stream, int code)
{
    appendInt32(blob, qint32(stream.size()));
    if (code > 0)
        appendInt32(blob, code);
    blob.append(stream);
}

const QStringList& dataBoundClasses()
{
    static const QStringList classes = {QStringLiteral("TQRDBText"), QStringLiteral("TQRDBRichText"),
                                        QStringLiteral("TQRDBImage"), QStringLiteral("TQRDBImageEx"),
                                        QStringLiteral("TQRDBPathImage")};
    return classes;
}

// A control without a DataSet property, or with none set, gets the empty keyword, which also
// removes an outdated one.
void refreshKeyword(TControl* c)
{
    const TPropInfo* p = c->FindProp(QStringLiteral("DataSet"));
    c->SetHelpKeyword(DataSetKeyword(p ? c->slotReference(p->Index) : nullptr));
}

// Looks at direct children only; RefreshDataSetKeywords calls it for the body and again for each
// band.
void refreshChildren(TControl* container)
{
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        if (dataBoundClasses().contains(c->ClassName()))
            refreshKeyword(c);
    }
}

} // namespace

// The code is the position plus one: the detail band, at index 2, gets 3. This keeps 0 free for
// types outside the order.
int BandCodeOf(TQRBandType type)
{
    const int i = int(ReportBandOrder().indexOf(type));
    return i < 0 ? 0 : i + 1;
}

bool BandTypeOfCode(int code, TQRBandType& type)
{
    if (code < 1 || code > ReportBandOrder().size())
        return false;
    type = ReportBandOrder()[code - 1];
    return true;
}

QByteArray WriteReportBlob(const TControl* report)
{
    QByteArray blob;
    appendStream(blob, WriteComponentStream(report), 0);
    for (TQRBandType type : ReportBandOrder())
        if (const TControl* band = ReportBand(report, type))
            appendStream(blob, WriteComponentStream(band), BandCodeOf(type));
    return blob;
}

bool ReadReportBlob(const QByteArray& blob, TControl* report, QString* error)
{
    // Sets the reason if the caller wants one and returns false, so that each check can leave with
    // a single return.
    auto damaged = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The streams name their classes, which must be registered before the first one is read.
    RegisterReportClasses();
    try {
        if (blob.size() < 4)
            return damaged(QStringLiteral("Stream read error"));
        const qint32 l0 = readInt32(blob, 0);
        // The length is compared with the bytes left instead of being added to a position, so a
        // huge stored value cannot overflow the test.
        if (l0 < 0 || l0 > blob.size() - 4)
            return damaged(QStringLiteral("Stream read error"));
        ReadComponentStream(blob.mid(4, l0), report);
        // With a report stream of 120 bytes the first band head is at 124. If that band has 30
        // bytes, its stream runs from 132 up to 162, where a blob of 162 bytes ends the loop.
        qsizetype pos = 4 + l0;
        while (pos < blob.size()) {
            if (blob.size() - pos < 8)
                return damaged(QStringLiteral("Stream read error"));
            const qint32 length = readInt32(blob, pos);
            const qint32 code = readInt32(blob, pos + 4);
            pos += 8;
            if (length < 0 || length > blob.size() - pos)
                return damaged(QStringLiteral("Stream read error"));
            TQRBandType type;
            if (BandTypeOfCode(code, type)) {
                TControl* band = SetBandOn(report, type, true);
                ReadComponentStream(blob.mid(pos, length), band);
                // The band keeps its type whatever its stream says.
                SetPropValue(band, QStringLiteral("BandType"), int(type));
            }
            // Runs for unknown codes too, which is how their records are passed over.
            pos += length;
        }
    } catch (const Exception& e) {
        // Bands read before the exception stay on the report, so the flags are brought in line
        // with them here as well.
        SyncBandFlags(report);
        return damaged(e.message());
    }
    SyncBandFlags(report);
    return true;
}

void ResetReport(TControl* report, bool keepPaperSize)
{
    // Counts down because each delete takes an entry out of the list; counting up would skip the
    // one that moves into its place.
    for (int i = report->ComponentCount() - 1; i >= 0; --i) {
        TComponent* c = report->Components(i);
        if (c->Name().compare(QLatin1String("MemoForQR"), Qt::CaseInsensitive) != 0)
            delete c;
    }
    report->SetBounds(0, 0, report->Width(), report->Height());
    if (!keepPaperSize)
        SetPropValue(report, QStringLiteral("Page.PaperSize"), QStringLiteral("A4"));
    for (const char* margin : {"Page.LeftMargin", "Page.TopMargin", "Page.RightMargin", "Page.BottomMargin"})
        SetPropValue(report, QString::fromLatin1(margin), 10.0);
    // Switched off first so that the title made next starts without anything from the old one.
    SetBandOff(report, TQRBandType::rbTitle);
    TControl* title = SetBandOn(report, TQRBandType::rbTitle);
    title->SetBounds(title->Left(), title->Top(), title->Width(), 1);
    for (TQRBandType type : {TQRBandType::rbColumnHeader, TQRBandType::rbDetail, TQRBandType::rbPageFooter,
                             TQRBandType::rbPageHeader, TQRBandType::rbSummary})
        SetBandOff(report, type);
}

void ApplyRunTimeReportDefaults(TControl* report)
{
    SetPropValue(report, QStringLiteral("Units"), QStringLiteral("MM"));
    SetPropValue(report, QStringLiteral("Page.PaperSize"), QStringLiteral("A4"));
    SetPropValue(report, QStringLiteral("Page.Orientation"), QStringLiteral("poPortrait"));
    for (const char* margin : {"Page.LeftMargin", "Page.TopMargin", "Page.RightMargin", "Page.BottomMargin"})
        SetPropValue(report, QString::fromLatin1(margin), 10.0);
    SetPropValue(report, QStringLiteral("Page.Columns"), 1);
    for (const char* side : {"Frame.DrawTop", "Frame.DrawBottom", "Frame.DrawLeft", "Frame.DrawRight"})
        SetPropValue(report, QString::fromLatin1(side), false);
    SetPropValue(report, QStringLiteral("Font.Name"), QStringLiteral("宋体"));
    SetPropValue(report, QStringLiteral("Font.Height"), -13);
    SetPropValue(report, QStringLiteral("Font.Charset"), 0);
    SetPropValue(report, QStringLiteral("ParentFont"), false);
    SetPropValue(report, QStringLiteral("Options"), QStringList{QStringLiteral("FirstPageHeader"), QStringLiteral("LastPageFooter")});
    SetPropValue(report, QStringLiteral("PrintIfEmpty"), true);
    SetPropValue(report, QStringLiteral("Zoom"), 100);
}

QString DataSetKeyword(QObject* dataSet)
{
    if (!dataSet)
        return QString();
    // The master data set is tested first, as it would otherwise be stored by its command text if
    // it is an ADO data set.
    if (DataMdl && dataSet == DataMdl->Tabledoc)
        return QStringLiteral("(主表)");
    if (auto* ado = qobject_cast<TCustomADODataSet*>(dataSet))
        return ado->CommandText();
    return QString();
}

void RefreshDataSetKeywords(TControl* report)
{
    refreshKeyword(report);
    refreshChildren(report);
    for (TQRBandType type : ReportBandOrder())
        if (TControl* band = ReportBand(report, type))
            refreshChildren(band);
}

bool SaveReportToCurrentRow(TControl* report)
{
    TDataSet* table = DataMdl ? DataMdl->TableQRep : nullptr;
    // A row being inserted counts even when the table is still empty.
    const bool hasRow = table && table->Active() && (table->State() == dsInsert || !table->IsEmpty());
    if (!hasRow || table->FieldByName(QStringLiteral("QRName"))->AsString().isEmpty()) {
        MessageBox(QStringLiteral("请在保存前在报表格式栏里定义好报表名字!"), QStringLiteral("保存报表"), MB_OK);
        return false;
    }
    RefreshDataSetKeywords(report);
    const QByteArray blob = WriteReportBlob(report);
    // A row already in edit or insert state keeps its other pending values, and Post stores them
    // together with the blob.
    if (table->State() != dsEdit && table->State() != dsInsert)
        table->Edit();
    table->FieldByName(QStringLiteral("QRep"))->setAsBytes(blob);
    table->Post();
    // Reached only when Post did not throw, so a failed save leaves the report marked as changed.
    SystemInfo.ReportModified = false;
    return true;
}
