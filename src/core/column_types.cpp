#include "core/column_types.h"

QString ColumnTypeOfField(TFieldType type, int size, bool inward)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        // A text column read without a declared length keeps the width the
        // layer gives such columns.
        return QStringLiteral(" VARCHAR(%1)").arg(size > 0 ? size : 255);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBytes:
    case ftVarBytes:
    case ftLargeint:
        return QStringLiteral(" INTEGER");
    case ftBoolean:
        return inward ? QStringLiteral(" LOGICAL") : QStringLiteral(" Bit");
    case ftFloat:
        return QStringLiteral(" float");
    case ftCurrency:
    case ftBCD:
        return inward ? QStringLiteral(" Money") : QStringLiteral("  MONEY");
    case ftDate:
    case ftTime:
    case ftDateTime:
        return QStringLiteral(" datetime");
    case ftAutoInc:
        return inward ? QStringLiteral(" int IDENTITY(1,1) PRIMARY KEY CLUSTERED")
                      : QStringLiteral("  int IDENTITY(1,1) PRIMARY KEY CLUSTERED");
    // Every binary kind becomes a binary column in both forms: a text column
    // cannot hold a picture or a stored design byte for byte.
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return QStringLiteral(" Image");
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        return QStringLiteral(" text");
    default:
        return QString();
    }
}
