#pragma once
// Helpers shared by the files of the client data set (dataset*.cpp): the
// value order of filters, sorts, searches and master links, the field lists
// of locates and links, and the status of a row whose delete was written.
#include "platform/db/background_read.h"
#include "platform/db/dataset.h"
#include "platform/db/db_driver.h"

#include <QStringList>
#include <QVariant>

// A read of a data set's rows still going on.
struct TDataSet::Fetch {
    std::unique_ptr<qdb::Result> result;
    qdb::LoadProgress progress;
    // Stored rows the program added (posted inserts) while reading; they
    // move behind the rows read once the read ends, where a full read puts
    // them.
    std::vector<uint32_t> added;
    // The reader of the rest of the rows on a thread of its own, where the
    // result allows that (else the rest is read here in slices). Stopped
    // before the result goes.
    std::unique_ptr<qdb::BackgroundRead> background;
};

namespace qdb::dataset_detail {

// Stored-row status of a row whose delete was written: it is gone for good.
inline constexpr uint8_t kGone = 4;

// The type's name without its "ft" prefix, for messages.
inline QString typeLabel(TFieldType t) { return FieldTypeName(t).mid(2); }

// Order of two values of a field of type `t`; null sorts first.
int compareVariants(const QVariant& a, const QVariant& b, TFieldType t, bool caseInsensitive);

// A ";"-separated field list, each name trimmed and taken out of brackets.
QStringList splitFieldList(const QString& names);

}  // namespace qdb::dataset_detail
