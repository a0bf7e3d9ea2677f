/*
 * Stores and reads the SQL procedures that belong to moments in the life of a detail table's data
 * set, as nodes below the table's entry in the detail-table tree. The setter finds or creates the
 * key of the moment and replaces what is below it; the getters walk the same path and give an
 * empty text where a step is missing. Statements go through the tree's SQL store and are marked by
 * a ":SQL" node, while short names are node texts. Nodes and stored texts are separate, so both
 * have to be kept in step when something is deleted.
 */
#include "core/dataset_proc_settings.h"

#include "platform/components/persistent_types.h"
#include "core/detail_table_tree.h"
#include "core/property_tree.h"
#include "core/sql_store.h"

#include <QRegularExpression>

namespace {

const QString kSql = QStringLiteral(":SQL");
const QString kFields = QStringLiteral("Fields");
const QString kRefresh = QStringLiteral("RefreshData");

bool keepsFields(DataSetProcMoment m)
{
    return m == DataSetProcMoment::BeforePost || m == DataSetProcMoment::AfterPost;
}

bool keepsRefresh(DataSetProcMoment m)
{
    return m == DataSetProcMoment::BeforePost || m == DataSetProcMoment::AfterPost ||
           m == DataSetProcMoment::BeforeDelete;
}

// The shared way into the getters and the delete: null when the table is unknown or nothing was
// ever set for the moment.
TTreeNode* procKey(const DetailTableTree& tree, const QString& T, DataSetProcMoment moment)
{
    TTreeNode* table = tree.GetNodeOfTableORSQL(T);
    return table ? FindChildNode(tree.items(), table, DataSetProcKey(moment)) : nullptr;
}

QString joinLines(const DetailTableTree& tree, TTreeNode* list)
{
    QString out;
    if (!list)
        return out;
    for (int i = 0; i < list->Count(); ++i) {
        TTreeNode* c = list->Item(i);
        // A ":SQL" child stands for a stored statement and is replaced by it. The children A and B
        // give "A\r\nB\r\n".
        out += (c->Text == kSql ? tree.sql().GetNodeSQL(c) : c->Text) + QStringLiteral("\r\n");
    }
    return out;
}

}  // namespace

QString DataSetProcKey(DataSetProcMoment moment)
{
    switch (moment) {
    case DataSetProcMoment::BeforePost: return QStringLiteral("BeforePostProc");
    case DataSetProcMoment::AfterPost: return QStringLiteral("AfterPostProc");
    case DataSetProcMoment::BeforeDelete: return QStringLiteral("BeforeDeleteProc");
    case DataSetProcMoment::BeforeOpen: return QStringLiteral("BeforeOpenProc");
    case DataSetProcMoment::AfterClose: return QStringLiteral("AfterCloseProc");
    }
    return QString();
}

void SetDetailTableProc(DetailTableTree& tree, const QString& T, DataSetProcMoment moment, const QString& SQL,
                        const QString& Fields, const QStringList& RefreshList)
{
    TTreeNode* table = tree.GetNodeOfTableORSQL(T);
    if (!table)
        return;
    TTreeNodes& items = tree.items();
    const QString keyText = DataSetProcKey(moment);
    TTreeNode* key = FindChildNode(items, table, keyText);
    // Keys are created on demand, so a table entry need not carry them beforehand.
    if (!key)
        key = items.AddChild(table, keyText);
    // For a new key this is the first child, which is the place where DelDetailTableProc looks for
    // it.
    TTreeNode* proc = FindChildNode(items, key, kSql);
    if (!proc)
        proc = items.AddChild(key, kSql);
    tree.sql().SetNodeSQL(proc, SQL);

    if (keepsFields(moment)) {
        TTreeNode* fields = FindChildNode(items, key, kFields);
        if (fields) {
            // The old list goes even when Fields is empty, so an empty text clears the trigger
            // fields.
            while (fields->Count() > 0)
                items.Delete(fields->Item(0));
        } else {
            fields = items.AddChild(key, kFields);
        }
        if (!Fields.isEmpty()) {
            // CR LF stands first in the pattern so that it counts as one break. "A\r\nB\r\n"
            // splits into A, B and an empty end, which is dropped; an empty line in the middle
            // stays as an empty node.
            QStringList lines = Fields.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();  // a final line break ends the last line
            for (const QString& f : lines)
                items.AddChild(fields, f);
        }
    }
    if (keepsRefresh(moment)) {
        TTreeNode* refresh = FindChildNode(items, key, kRefresh);
        if (refresh) {
            // The stored texts are deleted while their nodes still exist, because the store finds
            // a text through its node.
            for (int i = 0; i < refresh->Count(); ++i)
                if (refresh->Item(i)->Text == kSql)
                    tree.sql().DelNodeSQL(refresh->Item(i));
            while (refresh->Count() > 0) {
                // The stage has to forget the node before it is deleted, or it would keep a
                // reference to a freed node.
                if (tree.sql().stage)
                    tree.sql().stage->forgetNode(refresh->Item(0));
                items.Delete(refresh->Item(0));
            }
        } else {
            refresh = items.AddChild(key, kRefresh);
        }
        for (const QString& name : RefreshList) {
            // A query, and a name too long for a node text (a crosstab
            // statement), live in the SQL store.
            if (BeginsWithSelect(name) || name.trimmed().size() > kMaxNodeTextChars) {
                TTreeNode* n = items.AddChild(refresh, kSql);
                // An entry is kept as one line (line breaks become blanks).
                QString oneLine = name.trimmed();
                // CR LF is replaced before the single characters, so it becomes one blank and not
                // two.
                oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
                oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                tree.sql().SetNodeSQL(n, oneLine);
            } else {
                items.AddChild(refresh, name);
            }
        }
    }
}

// An unknown table, an unset moment and an empty procedure all give an empty text.
QString GetDetailTableProc(const DetailTableTree& tree, const QString& T, DataSetProcMoment moment)
{
    TTreeNode* key = procKey(tree, T, moment);
    if (!key)
        return QString();
    TTreeNode* proc = FindChildNode(tree.items(), key, kSql);
    return proc ? tree.sql().GetNodeSQL(proc) : QString();
}

QString GetDetailTableProcFields(const DetailTableTree& tree, const QString& T, DataSetProcMoment moment)
{
    TTreeNode* key = procKey(tree, T, moment);
    return key ? joinLines(tree, FindChildNode(tree.items(), key, kFields)) : QString();
}

QString GetDetailTableProcRefreshData(const DetailTableTree& tree, const QString& T, DataSetProcMoment moment)
{
    TTreeNode* key = procKey(tree, T, moment);
    return key ? joinLines(tree, FindChildNode(tree.items(), key, kRefresh)) : QString();
}

void DelDetailTableProc(DetailTableTree& tree, const QString& T, DataSetProcMoment moment)
{
    TTreeNode* key = procKey(tree, T, moment);
    // Only the first child is looked at, and only if it is the procedure; the trigger fields and
    // the refresh list stay untouched.
    if (key && key->Count() > 0 && key->Item(0)->Text == kSql)
        tree.sql().DelNodeSQL(key->Item(0));
}
