// The writers of controls that hold typed input for the current record (see
// TDataSet::UpdateRecord).
#include "platform/db/dataset.h"

#include <algorithm>

void TDataSet::AddRecordWriter(QObject* control, std::function<void()> write)
{
    RemoveRecordWriter(control);
    if (control && write)
        recordWriters_.emplace_back(control, std::move(write));
}

void TDataSet::RemoveRecordWriter(QObject* control)
{
    std::erase_if(recordWriters_, [control](const auto& w) { return !w.first || w.first == control; });
}

void TDataSet::UpdateRecord()
{
    // A writer's value can move the record or post it, which asks again:
    // the writers already at work are not asked twice.
    if (updatingRecord_ || recordWriters_.empty())
        return;
    updatingRecord_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updatingRecord_};
    const auto writers = recordWriters_;  // a writer may remove itself
    for (const auto& [control, write] : writers)
        if (control)
            write();
}
