#pragma once
// Reading SQL statements token by token, far enough to tell which table a
// statement reads from. The flow charts use it to turn the statements, table
// names and input-help sources of the built system into table names. Nothing
// is validated or run.
#include <QString>

// Kinds of tokens. The section kinds (Select to ForUpdate) form one
// contiguous range; the order is fixed.
enum class SqlTokenKind {
    None,
    TableName,
    FieldName,
    Ascending,
    Descending,
    Select,
    From,
    Where,
    GroupBy,
    Having,
    Union,
    Plan,
    OrderBy,
    ForUpdate,
    End,
    Predicate,
    Value,
    IsNull,
    IsNotNull,
    Like,
    And,
    Or,
    Number,
    AllFields,
    Comment,
    Distinct,
};

// True for the kinds that open a section of a statement (Select to ForUpdate).
bool IsSqlSectionKind(SqlTokenKind kind);

// Reads the next token from `cursor` (a pointer into NUL-terminated text)
// and moves the cursor past it. `section` is the section the token stands in.
SqlTokenKind ReadSqlToken(const QChar*& cursor, QString& token, SqlTokenKind section);

// Classifies a gathered word; may read the keyword's partner ("BY" after
// "GROUP", "NULL" after "IS", ...), appending it to `word` and moving the
// cursor past it. `afterDot` tells that the word began after a ".".
SqlTokenKind ClassifySqlWord(QString& word, const QChar*& cursor, SqlTokenKind section, bool afterDot);

// The table after the first FROM of the statement, or empty.
QString TableNameAfterFrom(const QString& statement);

// A text that holds "select" (any case) is a statement: the table after its
// FROM. Any other text is a plain table name and is returned unchanged.
QString TableNameOfStatement(const QString& text);
