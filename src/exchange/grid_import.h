#pragma once
// The runners of the Excel and CSV exchange window: the field map, the
// import of a source data set's records into a node's data set, the check of
// the node's append right before it, and the export of a grid to a CSV file.
#include "exchange/local_exchange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TDBGridEh;

// The field map is the exchanges' own (local_exchange.h): per target field
// the source field mapped to it (empty: none); the key marks are not used.
using FieldMap = ExchangeFieldMap;

// Maps every target whose name equals a source field's name exactly (with
// case) to that field; the other rows keep what they hold.
void MapEqualNames(FieldMap& map, const QStringList& sourceNames);

struct ImportResult {
    int imported = 0;        // records posted
    bool cancelled = false;  // stopped by `progress` before the end
};

// Appends one record to `target` per record of `source`, from its first:
// every map row whose source names a field of the source (without regard to
// case) gives the target field its value (a text to a text field, a number
// or date as the typed value); autoincrement target fields are never
// written. Each record is posted through the target, so the node's record
// rules, procedures and change log run for it. `progress` is told the
// position (from 1) and the number of records before each one and stops the
// run when it answers false; the records posted before stay. When a record
// fails, its insert is taken back and the error passed on, the records
// posted before it staying.
ImportResult ImportRecords(TDataSet& source, TDataSet& target, const FieldMap& map,
                           const std::function<bool(int position, int count)>& progress = {});

// Why the logged-in user may not import into `target` ("(主表)" for the
// node's master data set, else the detail table's name): empty when allowed.
QString ImportRefusal(TDataSet& target, const QString& gridName);

// Writes the grid's visible columns (their field names as the header line)
// and every row of its data set (the fields' values, never cut) to the CSV
// file `path`, without moving the data set. Throws when it cannot.
void ExportGridToCsv(TDBGridEh& grid, const QString& path,
                     const std::function<bool(int position, int count)>& progress = {});
