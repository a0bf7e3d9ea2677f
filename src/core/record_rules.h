#pragma once
// Calculation and validation rules over the current record of a data set.
//
// A calculation line "Target=Expression" fills field Target from an
// expression over the record's fields; a validation line "Name-Condition"
// refuses the save when its comparison does not hold. Field names are put in
// by text substitution, longest name first; expressions that start with a
// field-function marker ("$^", "#^DATE()", "@^PYM(", ...) are applied by
// ExeFieldFunction, all others are computed by TParser.
//
// The master data set and the detail data sets differ in small points (blank
// removal, "+-", which targets take a number, how a calculation the
// evaluator cannot read is reported); RuleSide selects them.
#include <QString>
#include <QStringList>

class TDataSet;
class TField;

enum class RuleSide { Master, Detail };
enum class RuleForm { Calculation, Validation };

// Text with every occurrence of Name (exact case) replaced by Value, searched
// from the left; an inserted value is never searched again. The replacing
// stops after an occurrence that begins at GBK byte 10240 or later.
QString NewString(const QString& Name, const QString& Value, const QString& Text);

// The field names of a data set in substitution order: longest (in GBK
// bytes) first, names of equal length in reverse field order.
QStringList RuleFieldOrder(const TDataSet& dataSet);

// A field's value as it is put into a rule: its text, trimmed; an empty value
// gives "0" for integer, float and decimal fields in calculations (the empty
// text for the others) and "Null" for every field in validations.
QString RuleValueText(const TField& field, RuleForm form);

// Text with every field name of the data set replaced by its value text, in
// substitution order. With upperNames the upper-cased names are replaced (the
// text is upper-cased already).
QString SubstituteFieldValues(const TDataSet& dataSet, const QString& text, RuleForm form, bool upperNames = false);

// Whether a rule is passed over for a division by a literal zero: it holds
// "/0" and no "/0.".
bool DividesByZero(const QString& text);

// What the rules need from the rest of the system.
struct RuleContext {
    RuleSide side = RuleSide::Master;
    QString userName;  // "@^CURUSER()"
};

// Applies a field function to Field when Expression (substituted) is one;
// false when it is none and the caller computes it. Throws EConvertError when
// a numeric marker's number cannot be read or the field refuses the value.
bool ExeFieldFunction(const QString& Expression, TField& Field, const RuleContext& context);

// Runs the calculation lines in order on the current record. A detail
// calculation the evaluator cannot read shows "计算异常" first.
void RunCalcRules(TDataSet& dataSet, const QStringList& lines, const RuleContext& context);

// Runs the validation lines in order. The first that fails shows
// "不符合条件:<condition>" (caption "验证失败") and aborts silently (EAbort).
// An evaluator error leaves as EParserError.
void RunValidRules(TDataSet& dataSet, const QStringList& lines, const RuleContext& context);
