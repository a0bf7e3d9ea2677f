#pragma once
// The item-data contract between the data grid TDBGridEh and the table model
// it shows. Rows are records, columns are fields. See README.md beside this
// file for the full contract the table model implements.
#include <Qt>

enum GridItemRole : int {
    // Horizontal header section: the field's name (QString). Columns of the
    // grid are bound to model columns by this name (without regard to case).
    FieldNameRole = Qt::UserRole + 0x100,
    // Horizontal header section: the field's kind, an int of TGridFieldKind.
    FieldTypeRole,
    // Cell: the typed value (qlonglong, double, bool, QDate, QTime, QDateTime,
    // QString for text and memo fields); an invalid QVariant for NULL. Read for
    // footers, display formats and memo text; never the locale-formatted text.
    RawValueRole,
    // Horizontal header section: true when the field itself cannot be changed
    // (calculated, read-only field, or the data set is opened read-only).
    FieldReadOnlyRole,
};

// What the grid needs to know of a field's type.
enum class TGridFieldKind : int {
    Unknown = 0,
    String,     // string, wide string, fixed char
    Memo,       // memo, wide memo
    SmallInt,   // small and word integers
    Integer,
    LargeInt,
    AutoInc,
    Float,
    Currency,
    BCD,
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,       // blob, graphic and other binary fields
};

inline bool IsNumericFieldKind(TGridFieldKind k)
{
    switch (k) {
    case TGridFieldKind::SmallInt: case TGridFieldKind::Integer: case TGridFieldKind::LargeInt:
    case TGridFieldKind::AutoInc: case TGridFieldKind::Float: case TGridFieldKind::Currency:
    case TGridFieldKind::BCD:
        return true;
    default:
        return false;
    }
}

inline bool IsIntegerFieldKind(TGridFieldKind k)
{
    return k == TGridFieldKind::SmallInt || k == TGridFieldKind::Integer
        || k == TGridFieldKind::LargeInt || k == TGridFieldKind::AutoInc;
}

inline bool IsDateTimeFieldKind(TGridFieldKind k)
{
    return k == TGridFieldKind::Date || k == TGridFieldKind::Time || k == TGridFieldKind::DateTime;
}
