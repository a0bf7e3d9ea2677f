#pragma once
// The detail texts of the operation log's record rows: what an edit changed
// ("记录修改"), what an insert added ("记录增加") and what a delete removed
// ("记录删除"). Every line ends with "\r\n"; values are the fields' texts
// without display formats.
#include <QString>

class TDataSet;

// "修改的内容变动如下:" and one line per changed field ("[Name]:old->new",
// "(Null)" for a null side); an auto-increment field's line
// "记录标识:[Name]=value" stands in front of everything. Binary fields are
// left out.
QString RecordChangeLogText(const TDataSet& dataSet);
// "增加的记录内容如下:" and "[Name]:text" for every field; binary fields read
// "(二进制类型,略)".
QString RecordInsertLogText(const TDataSet& dataSet);
// "删除的记录内容如下:" and "[Name]:text" for every field, binary ones as in
// the insert text.
QString RecordDeleteLogText(const TDataSet& dataSet);
