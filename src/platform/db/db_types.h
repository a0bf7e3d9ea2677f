#pragma once
// Enumerations and small value types of the data-access layer: field types,
// data-set states, lock and cursor kinds, and the field-type catalogue that
// maps a column's declared type to a field type.
#include <QString>
#include <QVariant>
#include <cstdint>

// Field types, in the order the component library numbers them.
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
    dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TCursorLocation { clUseServer, clUseClient };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect };
enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TConnectMode { cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite,
                    cmShareExclusive, cmShareDenyNone };
enum TAffectRecords { arCurrent, arFiltered, arAll, arAllChapters };

// Options of Locate, combined with "|".
enum TLocateOption : unsigned { loCaseInsensitive = 1u, loPartialKey = 2u };
using TLocateOptions = unsigned;

// A bookmark names a stored row; -1 is "no bookmark".
using TBookmark = qint64;

// Kinds the system tests for, whatever the exact field type.
bool IsTextFieldType(TFieldType t);     // ftString, ftWideString, ftFixedChar, ftFixedWideChar, ftGuid
bool IsMemoFieldType(TFieldType t);     // ftMemo, ftWideMemo, ftFmtMemo
bool IsBlobFieldType(TFieldType t);     // binary blobs: ftBlob, ftGraphic, ftBytes, ftVarBytes, ftTypedBinary, OLE
bool IsIntegerFieldType(TFieldType t);  // ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc
bool IsFloatFieldType(TFieldType t);    // ftFloat, ftCurrency, ftBCD, ftFMTBcd
bool IsDateTimeFieldType(TFieldType t); // ftDate, ftTime, ftDateTime, ftTimeStamp
QString FieldTypeName(TFieldType t);    // "ftInteger", ...

// One entry of the field-type catalogue: what a declared column type means.
struct DeclaredType {
    TFieldType type = ftUnknown;
    int size = 0;       // characters of a text column, bytes of a fixed binary one
    int precision = 0;  // decimal columns
    int scale = 0;
};

// Field type of a declared column type ("varchar(50)", "image", "money",
// "bit", "datetime", "int IDENTITY(1,1) ...", "INTEGER", "bytea", ...).
// Unknown or empty declarations give ftUnknown.
DeclaredType FieldTypeOfDeclared(const QString& declared);
