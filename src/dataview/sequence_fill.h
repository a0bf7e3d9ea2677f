#pragma once
// Filling a field of every record of a data set with a numbered sequence
// (the sequence-fill window's "开始填充").
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;

struct SequenceFillSettings {
    qint64 initial = 1;
    qint64 step = 1;
    qint64 end = 0;              // 0: no end value
    bool fixedDigits = false;    // leading zeros up to `digits`
    int digits = 0;
    QString prefix, suffix;      // trimmed by the caller
    bool cyclic = false;         // "根据字段内容变化进行循环填充"
    QStringList compareFields;   // "比对字段"
    bool contentMode = false;    // "根据内容是否变化改变序列值" (with cyclic)
};

// The settings from the window's texts; a text that is no integer raises
// EConvertError naming it (an empty end value means no end).
SequenceFillSettings ParseSequenceFillSettings(const QString& initial, const QString& step, const QString& end);

// The number as it is written: with fixed digits, leading zeros up to that
// many digits (7 with 4 digits is "0007"); a longer number is never cut.
QString SequenceNumberText(qint64 value, bool fixedDigits, int digits);

struct SequenceFillResult {
    int filled = 0;              // records written
    bool stoppedAtEnd = false;   // the end value was passed without cyclic fill
};

// Fills `field` of every record from the first to the last, posting each
// record at once. A record that cannot be posted stops the fill with its
// error (the earlier records stay filled). `progress` hears the position
// (1-based) and the record count.
SequenceFillResult FillSequence(TDataSet& dataSet, const QString& field, const SequenceFillSettings& settings,
                                const std::function<void(int position, int count)>& progress = {});
