#pragma once
// The node page's calls into the data module's detail data sets and the SQL
// procedure runners, in one place.
#include "core/sql_text.h"

#include <QList>
#include <QString>

class TDataSet;
class TDataSource;

// Runs a node's statement list into Tabledoc (the last query stays open; a
// list of commands leaves it closed), with the values already bound.
void RunTabledocStatements(const BoundSql& statement);
// Runs the start-up procedure on the library's connection; markers without a
// value are asked by the runner.
void RunLibraryStatements(const BoundSql& statement);

// Detail data sets of the open node (TDataMdl::AddNewTable and friends).
TDataSet* AddDetailDataSet(const QString& name, const QString& connectionString, const QString& masterFields,
                           const QString& indexFieldNames);
TDataSet* FindDetailDataSet(const QString& name);
TDataSource* DetailDataSourceOf(const QString& name);
void DeleteDetailDataSet(const QString& name);
QList<TDataSet*> DetailDataSets();
