// Record events of the run-time detail data sets. The record-event handlers
// (procedures, rules, change log, batch writes) belong to their own module;
// until it lands these do nothing, so posts of a batch data set stay pending
// until DelDetailTable writes them.
#include "core/data_module.h"

void TDataMdl::DetailTableBeforeInsert(TDataSet*) {}
void TDataMdl::TabledocAfterInsert(TDataSet*) {}
void TDataMdl::DetailTableBeforeEdit(TDataSet*) {}
void TDataMdl::DetailTableBeforePost(TDataSet*) {}
void TDataMdl::DetailTableAfterPost(TDataSet*) {}
void TDataMdl::DetailTableBeforeDelete(TDataSet*) {}
void TDataMdl::DetailTableAfterDelete(TDataSet*) {}
void TDataMdl::DetailTableBeforeOpen(TDataSet*) {}
void TDataMdl::DetailTableAfterClose(TDataSet*) {}

// The rules on the current record come with the record-events module.
void TDataMdl::RecordCV() {}
void TDataMdl::DetailTableRecordCV(TDataSet*) {}
void TDataMdl::SQLCVCurRec(TDataSet*, const QString&) {}
