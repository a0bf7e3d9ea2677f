/*
 * Collects what a translation must know of a table's columns, and runs a translated change as one
 * bound statement or as a transaction.
 */
#include "core/schema_target_common.h"

#include "platform/errors.h"

NativeTable NativeTableOfColumns(const QList<ColumnInfo>& columns)
{
    // createSql stays unset here; sqliteRebuild throws unless the caller fills it in.
    NativeTable nt;
    for (const ColumnInfo& c : columns) {
        nt.columns << c.name;
        if (c.kind == FieldKind::AutoInc)
            nt.identityColumns << c.name;
        if (c.kind == FieldKind::Boolean)
            nt.booleanColumns << c.name;
    }
    return nt;
}

void RunTranslatedChange(SchemaTarget& target, const QString& sql, const TranslatedSql& tr,
                         const QVariantList& params,
                         const std::function<void(const QString& statement, const QVariantList& params)>& run)
{
    // A rebuild goes on to the transaction even when it has one statement.
    if (tr.statements.size() == 1 && !tr.rebuild) {
        run(tr.statements.first(), params);
        return;
    }
    if (!params.isEmpty())
        throw EDatabaseError(QStringLiteral("Parameters cannot be bound to a schema change: %1").arg(sql));
    // Several statements of one change succeed or fail together.
    target.begin();
    try {
        for (const QString& s : tr.statements)
            run(s, {});
    } catch (...) {
        // Undoes the statements already run before the error is passed on.
        target.rollback();
        throw;
    }
    target.commit();
}
