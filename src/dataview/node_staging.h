#pragma once
// Pieces the node page calls that belong to the data module and the SQL
// procedure runner. Until those land this file holds small stand-ins with
// the same effect for the node page; each call site goes through here, so
// swapping them is a change of this file only.
#include "rules/sql_text.h"

#include <QString>

class TADOQuery;
class TDataSet;
class TDataSource;

// Runs a node's statement into Tabledoc: a query is opened there, a command
// is executed on the node's connection (Tabledoc stays closed).
void RunTabledocStatements(const BoundSql& statement);
// Runs the start-up procedure on the library's connection.
void RunLibraryStatements(const BoundSql& statement);

// Detail data sets of the open node (owned by the data module, the detail
// table's name in DesignerData): create and open, find, its data source, free.
TDataSet* AddDetailDataSet(const QString& name, const QString& connectionString, const QString& masterFields,
                           const QString& indexFieldNames);
TDataSet* FindDetailDataSet(const QString& name);
TDataSource* DetailDataSourceOf(const QString& name);
void DeleteDetailDataSet(const QString& name);
// Every detail data set (in creation order).
QList<TDataSet*> DetailDataSets();
