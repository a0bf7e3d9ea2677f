#pragma once
// The help source of the designer's input-help dialogs, opened in the help
// data set (DataMdl->ADODataSetother) so its fields can be listed: a table of
// the node's connection (or of the connection its own node row names), or a
// statement whose parameters are bound from the open records.
#include <QString>
#include <QStringList>

class TDataSet;

// Opens a table; `table` is a bare name (quoted by the system). Returns the
// field names in order.
QStringList OpenHelpSourceTable(const QString& table);
// Opens a statement (or a "<SCRIPT>" block that gives the help data set its
// statement) on the node's connection. Parameters are bound from `own`, then
// the master, then the node's detail data sets; a parameter none of them has
// is reported and nothing is opened (returns false, `fields` untouched).
bool OpenHelpSourceStatement(const QString& text, TDataSet* own, QStringList& fields);
// Whether a help source text is a statement: its first seven characters,
// after trimming and in upper case, are "SELECT ".
bool IsSelectSource(const QString& text);
