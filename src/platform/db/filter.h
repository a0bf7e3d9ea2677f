#pragma once
// Record filters kept as structured conditions: (field, operator, value)
// joined by AND, OR and NOT. Filter texts in the ADO syntax are parsed into
// this form and evaluated in memory; a quote or "%" in a value never
// changes what the filter means.
//
// Syntax: Field op Value, op one of = <> < > <= >= LIKE, "NOT LIKE",
// "IS NULL", "IS NOT NULL"; conditions joined by AND / OR, grouped with
// parentheses, negated with NOT. Field names are plain words or [bracketed].
// Values: 'text' (a doubled quote inside stands for one), "text", numbers,
// #date# (yyyy-mm-dd, yyyy/m/d or m/d/yyyy, with an optional time), TRUE,
// FALSE, NULL. LIKE takes "%" or "*" for any run of characters and "_" or
// "?" for one. Text compares without regard to case.
#include <QString>
#include <QVariant>
#include <vector>

enum class FilterOp { Eq, Ne, Lt, Le, Gt, Ge, Like, NotLike, IsNull, IsNotNull };

struct FilterCondition {
    QString field;
    FilterOp op = FilterOp::Eq;
    QVariant value;  // QString, qlonglong, double, bool, QDateTime or null
};

struct FilterNode {
    enum Kind { Empty, Condition, And, Or, Not };
    Kind kind = Empty;
    FilterCondition condition;
    std::vector<FilterNode> children;

    static FilterNode cond(QString field, FilterOp op, QVariant value);
    static FilterNode allOf(std::vector<FilterNode> nodes);
    static FilterNode anyOf(std::vector<FilterNode> nodes);
    bool isEmpty() const { return kind == Empty; }
    // Names of the fields the filter reads.
    QStringList fieldNames() const;
};

// Parses a filter text; an empty text gives an empty filter. A malformed text
// throws EDatabaseError naming the position and what was expected.
FilterNode ParseFilter(const QString& text);

// LIKE pattern test: "%"/"*" any run, "_"/"?" one character, without regard to case.
bool LikeMatch(const QString& text, const QString& pattern);
