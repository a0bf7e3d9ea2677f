// SQL rules: the node's rows of RecSQLListCV (TableSQLRecCV, in ExeSort
// order) run at the record stages of the data set that fires them. A
// calculation copies columns of its result into fields, a validation refuses
// the action by the shape of its result.
#include "core/data_module.h"
#include "core/node_memo.h"
#include "core/delay_with_messages.h"
#include "core/frame_access.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/db/row_store.h"

#include <QPointer>

// One stored rule as plain values, detached from the row it was read from. A run can therefore go
// on with it while the cursor or the contents of TableSQLRecCV change.
struct TDataMdl::SQLRule {
    QVariant autoId;
    QString type;        // CVType
    QString sqlList;     // SQLList
    QString repFields;   // CSQLRepFieldList
    // SQLVCurRec refuses on: 0 a result with rows, 1 a result without rows, 2 a true first value,
    // 3 a first value that is not true. Another number refuses nothing.
    int mode = 0;        // VRecEmptyHint
    QString hintText;    // VHintText
    QString usedFor;     // UsedForTable
    QString touch;       // TouchTable
    QString stage;       // ExeTache
    bool autoPost = false;  // CRecAutoPost
};

namespace {

const QString kCaption = QStringLiteral("SQL方式计算与验证设置错误");
const QString kBeforeSave = QStringLiteral("记录保存前");
const QString kAfterSave = QStringLiteral("记录保存后");
const QString kAfterDelete = QStringLiteral("记录删除后");
const QString kMasterName = QStringLiteral("(主表)");

// A validation's "True": any non-zero number, a true Boolean or such a text.
bool truthValue(const QVariant& v)
{
    // A null counts as false, so a validation whose first value is null behaves like one that
    // returned 0.
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // A text is tried as a number first: " 0.0 " is false and "-1" is true. What is no number is
    // true only when it reads "true" in some letter case, so "yes" is false.
    const QString text = v.toString().trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok)
        return d != 0;
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Whether a result value equals a field's value once read as the field's type.
bool sameFieldValue(const TField& field, const QVariant& value)
{
    // A null field equals no value, so a calculation always fills it.
    if (field.IsNull())
        return false;
    bool ok = false;
    // A value that cannot be read as the field's type counts as different, which leaves it to the
    // assignment in SQLCCurRec to accept or refuse it.
    const QVariant as = qdb::coerceToFieldType(value, field.DataType(), &ok);
    if (!ok)
        return false;
    const QVariant current = field.AsVariant();
    // Numbers are compared as doubles, so an integer 5 and a double 5.0 are equal whatever types
    // the two variants carry.
    if (IsFloatFieldType(field.DataType()) || IsIntegerFieldType(field.DataType()))
        return as.toDouble() == current.toDouble();
    return as == current || as.toString() == current.toString();
}

// The current statement of a data set and its bound values.
void copyStatement(TCustomADODataSet& from, TCustomADODataSet& to)
{
    // A TADOQuery keeps its statement in SQL, the other data sets in CommandText.
    auto* query = qobject_cast<TADOQuery*>(&from);
    to.setCommandText(query ? query->SQL.Text() : from.CommandText());
    for (int i = 0; i < from.Parameters.Count(); ++i) {
        TParameter* p = from.Parameters[i];
        // A parameter the target already has under that name only takes the value; a missing one
        // is created with the source's type first.
        TParameter* q = to.Parameters.FindParam(p->Name);
        if (!q)
            q = to.Parameters.CreateParameter(p->Name, p->DataType, p->Value());
        q->setValue(p->Value());
    }
}

}  // namespace

// Turns the data set name of a rule into the data set: "(主表)" means the master record, another
// name is looked up among the detail tables. Blanks around the name do not matter, and callers
// have to test the result for null.
TDataSet* TDataMdl::DataSetOfName(const QString& Name) const
{
    if (Name.trimmed() == kMasterName)
        return Tabledoc;
    return FindDetailAdoTable(Name.trimmed());
}

QList<TDataMdl::SQLRule> TDataMdl::nodeSQLRules() const
{
    QList<SQLRule> rules;
    TDataSet* t = TableSQLRecCV;
    if (!t->Active())
        return rules;
    // A column the table lacks gets index -1, which the reads below turn into an empty text, mode
    // 0 or false instead of an error.
    auto col = [t](const char* name) {
        TField* f = t->FindField(QString::fromLatin1(name));
        return f ? f->Index() : -1;
    };
    const int autoId = col("AutoID"), type = col("CVType"), list = col("SQLList"), rep = col("CSQLRepFieldList"),
              mode = col("VRecEmptyHint"), hint = col("VHintText"), used = col("UsedForTable"),
              touch = col("TouchTable"), stage = col("ExeTache"), autoPost = col("CRecAutoPost");
    auto text = [t](int row, int c) { return c < 0 ? QString() : t->valueAt(row, c).toString(); };
    t->fetchAll();  // every rule, also of a table still being read
    // Rows are read by index, so the cursor stays where it is and no scroll event reaches the rule
    // editor.
    for (int row = 0; row < t->rowCount(); ++row) {
        // The new record of an insert is not a stored rule.
        if (t->State() == dsInsert && row == t->currentRow())
            continue;
        SQLRule r;
        r.autoId = autoId < 0 ? QVariant() : t->valueAt(row, autoId);
        r.type = text(row, type).trimmed();
        r.sqlList = text(row, list);
        r.repFields = text(row, rep);
        r.mode = mode < 0 ? 0 : t->valueAt(row, mode).toInt();
        r.hintText = text(row, hint);
        r.usedFor = text(row, used);
        r.touch = text(row, touch);
        r.stage = text(row, stage);
        r.autoPost = autoPost >= 0 && truthValue(t->valueAt(row, autoPost));
        rules << r;
    }
    return rules;
}

// Runs the rules of one record stage for the data set that fired it, in table order. The
// statements of a rule leave their result in ADOQuerySQLCV, and SQLCCurRec or SQLVCurRec then acts
// on it. A refused validation leaves by Abort, so the rules after it do not run.
void TDataMdl::SQLCVCurRec(TDataSet* DataSet, const QString& Stage)
{
    if (!DataSet || !TableSQLRecCV->Active() || TableSQLRecCV->IsEmpty())
        return;
    // The rules are read once: a calculation's post may run rules of other
    // stages (and the rule editor may move the list) meanwhile.
    const QList<SQLRule> rules = nodeSQLRules();
    bool any = false;
    for (const SQLRule& r : rules)
        any = any || r.stage == Stage;
    // Leaving here spares a save without rules the repeated reads of WaitForSavedRecord.
    if (!any)
        return;
    QPointer<TDataSet> d = DataSet;
    // The rules query the database over another connection, so the saved record should be readable
    // there before they start.
    if (Stage == kAfterSave)
        WaitForSavedRecord(DataSet);
    for (const SQLRule& rule : rules) {
        if (!d)
            return;  // the data set went away while a rule ran
        if (rule.stage != Stage)
            continue;
        TDataSet* touch = DataSetOfName(rule.touch);
        if (!touch) {
            // This rule cannot run; the others of the stage still do.
            MessageBox(QStringLiteral("触发数据源:\"%1\"没有打开!").arg(rule.touch), kCaption, MB_OK | MB_ICONINFORMATION);
            continue;
        }
        // The rule watches another data set and waits for that one to fire the stage.
        if (touch != DataSet)
            continue;
        if (DataSet != Tabledoc && Stage == kAfterDelete)
            ReopenKeepingPlace(DataSet);
        // Nested runs (a post inside a calculation) keep their own rule.
        const SQLRule* outerRule = currentSQLRule_;
        const QString outerStage = currentSQLStage_;
        // SQLCCurRec and SQLVCurRec take their rule from these members. The pointer goes into the
        // local list, so it must not outlive this pass.
        currentSQLRule_ = &rule;
        currentSQLStage_ = Stage;
        struct Restore {
            TDataMdl* dm;
            const SQLRule* rule;
            QString stage;
            // Runs on an exception too, so an Abort inside the rule cannot leave the pointer to a
            // list that is gone.
            ~Restore()
            {
                dm->currentSQLRule_ = rule;
                dm->currentSQLStage_ = stage;
            }
        } restore{this, outerRule, outerStage};
        ExeCVSQLProcList(DataSet, rule.sqlList);
        // A rule of any other type has done its work once its statements have run.
        if (rule.type == QStringLiteral("计算"))
            SQLCCurRec(DataSetOfName(rule.usedFor), DataSetOfName(rule.usedFor) == touch);
        else if (rule.type == QStringLiteral("验证"))
            SQLVCurRec();
    }
}

// Copies columns of the first result row into fields of DataSet. Each line of the rule reads
// "field-column": "Total-SumQty" puts SumQty into Total. Same tells that DataSet is also the one
// that fired the stage.
void TDataMdl::SQLCCurRec(TDataSet* DataSet, bool Same)
{
    const SQLRule* rule = currentSQLRule_;
    if (!rule || !ADOQuerySQLCV->Active() || ADOQuerySQLCV->IsEmpty())
        return;
    // The first row as it is now: a post below may run other rules, which
    // reuse the query.
    QStringList columns;
    QVariantList values;
    for (int c = 0; c < ADOQuerySQLCV->FieldCount(); ++c) {
        columns << ADOQuerySQLCV->Fields[c]->FieldName();
        values << ADOQuerySQLCV->valueAt(0, c);
    }
    QPointer<TDataSet> w = DataSet;
    for (const QString& line : NodeMemoLines(rule->repFields)) {
        // The first dash separates the names, so a column name may contain dashes but a field name
        // may not. Lines without a dash are skipped.
        const int dash = line.indexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        const QString target = line.left(dash).trimmed();
        const QString column = line.mid(dash + 1).trimmed();
        int c = -1;
        for (int i = 0; i < columns.size() && c < 0; ++i)
            if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
                c = i;
        if (c < 0)
            continue;
        if (!w) {
            MessageBox(QStringLiteral("实施数据源:\"%1\"没有打开!").arg(rule->usedFor), kCaption,
                       MB_OK | MB_ICONINFORMATION);
            return;
        }
        TField* field = w->FieldByName(target);
        const QVariant value = values[c];
        // A null result never clears a field. Skipping equal values also keeps the record out of
        // edit state, which ends a chain of automatic posts once the results settle.
        if (value.isNull() || sameFieldValue(*field, value))
            continue;
        // The record being posted in "记录保存前" is not posted again from here.
        const bool post = rule->autoPost && !(currentSQLStage_ == kBeforeSave && Same);
        if (post && autoPostDepth_ >= MaxAutoPostDepth) {
            // A value that changes with every save would post forever.
            MessageBox(QStringLiteral("SQL方式计算的自动保存已嵌套%1层，已停止。\n请检查计算规则的结果是否每次保存都会变化。")
                           .arg(MaxAutoPostDepth),
                       kCaption, MB_OK | MB_ICONWARNING);
            Abort();
        }
        // A record already being edited or inserted stays in that state.
        if (w->State() != dsEdit && w->State() != dsInsert)
            w->Edit();
        field->setAsVariant(value);
        if (post) {
            ++autoPostDepth_;
            struct Depth {
                int& n;
                // Lowers the depth even when the post is refused by a validation.
                ~Depth() { --n; }
            } depth{autoPostDepth_};
            // The post happens per line: two changed fields mean two posts, and the next line puts
            // the record back into edit state.
            w->Post();
        }
    }
}

// Judges the result left in ADOQuerySQLCV by the mode of the current rule and refuses the running
// action by Abort.
void TDataMdl::SQLVCurRec()
{
    const SQLRule* rule = currentSQLRule_;
    if (!rule)
        return;
    const bool hasRow = ADOQuerySQLCV->Active() && !ADOQuerySQLCV->IsEmpty();
    const bool firstTrue = hasRow && ADOQuerySQLCV->FieldCount() > 0 && truthValue(ADOQuerySQLCV->valueAt(0, 0));
    bool fails = false;
    switch (rule->mode) {
    case 0: fails = hasRow; break;
    case 1: fails = !hasRow; break;
    case 2: fails = firstTrue; break;
    // An empty or closed result has no true first value, so it is refused here as well.
    case 3: fails = !firstTrue; break;
    default: break;
    }
    if (!fails)
        return;
    MessageBox(rule->hintText, QStringLiteral("验证提示"), MB_OK | MB_ICONINFORMATION);
    // ExeCVSQLProc prefers the held values of a deleted record; dropped here, they cannot reach
    // the statements of a later action.
    DelRecord.Held = false;
    Abort();
}

// Reads the record again through ADOQueryOutTemp until it matches what DataSet shows. It gives up
// silently after the last read, and the rules run all the same.
void TDataMdl::WaitForSavedRecord(TDataSet* DataSet)
{
    auto* d = qobject_cast<TCustomADODataSet*>(DataSet);
    if (!d || !d->Active() || !d->Connection())
        return;
    QStringList keyFields;
    QVariantList keyValues;
    for (int i = 0; i < d->FieldCount(); ++i) {
        TField* f = d->Fields[i];
        // A filled auto-increment field identifies the record alone and replaces whatever was
        // gathered before it. Without one, the other fields that are neither null nor blob form
        // the key together.
        if (f->DataType() == ftAutoInc && !f->IsNull()) {
            keyFields = QStringList{f->FieldName()};
            keyValues = QVariantList{f->AsVariant()};
            break;
        }
        if (f->DataType() != ftAutoInc && !f->IsNull() && !f->IsBlob()) {
            keyFields << f->FieldName();
            keyValues << f->AsVariant();
        }
    }
    if (keyFields.isEmpty())
        return;
    QStringList saved;
    for (int i = 0; i < d->FieldCount(); ++i)
        saved << d->Fields[i]->AsString();

    // Events run during the delay and may free the data set.
    QPointer<TCustomADODataSet> source = d;
    TADODataSet* scratch = ADOQueryOutTemp;
    scratch->Close();
    scratch->setConnection(d->Connection());
    // The scratch query is shared, so each way out closes it and gives it back its usual
    // connection.
    struct Back {
        TDataMdl* dm;
        ~Back()
        {
            dm->ADOQueryOutTemp->Close();
            dm->ADOQueryOutTemp->setConnection(dm->ADOConnectionOut);
        }
    } back{this};
    copyStatement(*d, *scratch);
    // Six reads with five pauses of 200 ms between them, so about one second of waiting at most.
    for (int read = 0; read < 6; ++read) {
        if (read > 0) {
            DelayWithMessages(200);
            if (!source)
                return;
        }
        scratch->Close();
        scratch->Open();
        const QVariant key = keyValues.size() == 1 ? keyValues[0] : QVariant(keyValues);
        // A record that cannot be found is not waited for.
        if (!scratch->Locate(keyFields.join(QLatin1Char(';')), key))
            return;
        bool same = scratch->FieldCount() == saved.size();
        for (int i = 0; same && i < saved.size(); ++i)
            same = scratch->Fields[i]->AsString() == saved[i];
        if (same)
            return;
    }
}

void TDataMdl::TableSQLRecCVAfterScroll(TDataSet*)
{
    if (OnSQLRuleEditorReload)
        OnSQLRuleEditorReload();
}

void TDataMdl::TableSQLRecCVBeforePost(TDataSet* DataSet)
{
    // A rule without a place in the order takes its own AutoID as ExeSort. While AutoID is still
    // null, ExeSort stays null too.
    TField* sort = DataSet->FindField(QStringLiteral("ExeSort"));
    TField* autoId = DataSet->FindField(QStringLiteral("AutoID"));
    if (sort && autoId && sort->IsNull() && !autoId->IsNull())
        sort->setAsVariant(autoId->AsVariant());
}
