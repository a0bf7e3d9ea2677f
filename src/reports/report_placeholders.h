#pragma once
// Field placeholders in report texts and the word wrap of printed values.
//
// Rich texts carry "{[" field "]}" and "{[" table "." field "]}"; the
// expressions of reports without a detail band carry "[" field "]" and
// "[" table "." field "]". Rich texts get the values' texts in place of
// the placeholders; expressions get the values bound as variables of the
// expression evaluator, so a value never becomes part of the expression.
// Each text is scanned once from its start: a closing mark is looked for
// after its opening mark, and the scan goes on after each replacement, so
// values holding marks are never scanned again.
#include <QFont>
#include <QString>
#include <QVariant>
#include <functional>

class QTextDocument;
class TDataSet;
class TField;

// The value text of a field: a memo's full text, otherwise its display text
// (display format applied), trimmed.
QString FieldValueText(const TField* field);

// Where placeholder names find their data sets: `table` for "table.field"
// (the detail data set of that name, "(主表)" the master; nullptr when
// none), `plain` for a name without a table part.
struct PlaceholderData {
    std::function<TDataSet*(const QString& table)> table;
    TDataSet* plain = nullptr;
};

// Rich-text placeholders of a document: line breaks joined (the first,
// third, ... of a run of breaks removed), placeholders replaced by value
// texts in the placeholder's formatting (a name whose data set or field is
// not found by the name itself; a failing read removes the placeholder),
// then every "#13#10" turned into a line break.
void ReplaceRichTextPlaceholders(QTextDocument& document, const PlaceholderData& data);

// Expression placeholders: calls `bind(name, value)` once per placeholder
// name found (the text between "[" and the next "]"): the field's value
// (texts as their value text, numbers as numbers, Booleans as Booleans,
// other kinds as their value text); an invalid QVariant (empty) when the
// table or the field is not found.
void BindExpressionPlaceholders(const QString& expression, const PlaceholderData& data,
                                const std::function<void(const QString& name, const QVariant& value)>& bind);

// A value broken into the lines a word-wrapping edit of that font and width
// shows: unchanged when that is fewer than 2 lines, otherwise the lines
// joined by a carriage return (character 13 alone).
QString WrapToWidth(const QString& value, const QFont& font, int width);
