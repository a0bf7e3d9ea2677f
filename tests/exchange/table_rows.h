#pragma once
// The rows a statement returns, each as its values in column order.
#include "platform/db/ado.h"

#include <QList>
#include <QVariantList>

inline QList<QVariantList> TableRows(TADOConnection& db, const QString& sql)
{
    TADOQuery q;
    q.setConnection(&db);
    q.SQL.setText(sql);
    q.Open();
    QList<QVariantList> out;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList r;
        for (int i = 0; i < q.FieldCount(); ++i)
            r << q.Fields[i]->AsVariant();
        out << r;
    }
    return out;
}
