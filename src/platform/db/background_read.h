#pragma once
// Internal: reads the rest of a result's rows on a thread of its own, in
// batches of rows that the owner's thread takes and appends to its store.
// The owner's thread then only copies rows that are read already, so the
// read goes on while that thread builds and paints what shows the rows.
#include "platform/db/db_driver.h"
#include "platform/db/row_store.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qdb {

// Appends the rows of `from` to `to`, column by column (the columns in the
// same order). A column one side keeps as variants is kept as variants.
void appendRows(RowStore& to, const RowStore& from);

class BackgroundRead {
public:
    // Starts reading `result` (from now on read by the reader thread only, and
    // outliving this object) after the rows `progress` counts; `meta` are its
    // columns as read so far and `like` the store they go to, whose column
    // storage the batches follow. `rowsWaiting` is called on the reader thread
    // when rows wait to be taken and nobody was told of them yet.
    BackgroundRead(Result& result, std::vector<ColumnMeta> meta, const RowStore& like, const LoadProgress& progress,
                   std::function<void()> rowsWaiting);
    // Stops the read and waits for the thread.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Appends the rows read so far to `store` and returns how many; with
    // `wait`, waits for rows first while none are there and the read goes on.
    size_t takeInto(RowStore& store, bool wait);
    // Every row is read and taken (or the read failed: error() says why).
    bool finished() const;
    std::exception_ptr error() const;

private:
    void run();
    std::unique_ptr<RowStore> emptyBatch();

    Result& result_;
    std::vector<ColumnMeta> meta_;
    LoadProgress progress_;               // the reader thread's
    std::vector<uint8_t> asVariants_;     // per column: kept as variants
    std::function<void()> rowsWaiting_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<RowStore>> ready_;  // read, not yet taken
    std::vector<std::unique_ptr<RowStore>> spare_;  // taken, to be filled again
    bool told_ = false;   // the owner was told of rows it has not taken yet
    bool done_ = false;   // the reader has read its last row (or failed)
    std::atomic<bool> stop_{false};
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace qdb
