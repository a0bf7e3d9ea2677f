#include "platform/db/background_read.h"

#include <chrono>

namespace qdb {

namespace {
// A batch is handed over when it holds this many rows, or when the reader
// has spent this long on it (a query whose rows come slowly still shows
// them soon). Small batches keep short what the owner's thread still has to
// copy once the last row is read.
constexpr uint32_t kBatchRows = 2048;
constexpr auto kBatchTime = std::chrono::milliseconds(2);
// Rows read between two looks at the clock and at a request to stop.
constexpr size_t kStepRows = 256;
// The reader waits while this many batches wait to be taken (the owner's
// thread is busy), so a read nobody takes does not pile up without end.
constexpr size_t kMostWaiting = 64;
// Batches kept for filling again.
constexpr size_t kMostSpare = 2;

void appendColumn(Column& to, const Column& from)
{
    const size_t n = from.size();
    if (n == 0)
        return;
    if (from.storage == Storage::Variant && to.storage != Storage::Variant)
        to.toVariantStorage();
    if (to.storage != from.storage) {
        // Values of the batch into a column kept as variants.
        if (to.storage != Storage::Variant)
            to.toVariantStorage();
        for (size_t r = 0; r < n; ++r)
            to.appendVariant(from.get(r));
        return;
    }
    to.nulls.append(from.nulls.data(), n);
    switch (to.storage) {
    case Storage::Int:
    case Storage::DateTime:
        to.ints.append(from.ints.data(), n);
        break;
    case Storage::Float:
        to.floats.append(from.floats.data(), n);
        break;
    case Storage::Text:
    case Storage::Bytes: {
        const uint64_t base = to.pool.size();
        to.offs.reserve(to.offs.size() + n);
        for (size_t r = 0; r < n; ++r)
            to.offs.push_back(from.offs[r] + base);
        to.lens.append(from.lens.data(), n);
        to.pool.append(from.pool.data(), from.pool.size());
        break;
    }
    case Storage::Variant:
        to.vars.insert(to.vars.end(), from.vars.begin(), from.vars.end());
        break;
    }
}
}  // namespace

void appendRows(RowStore& to, const RowStore& from)
{
    for (size_t c = 0; c < to.cols.size() && c < from.cols.size(); ++c)
        appendColumn(to.cols[c], from.cols[c]);
    to.status.insert(to.status.end(), from.status.begin(), from.status.end());
}

BackgroundRead::BackgroundRead(Result& result, std::vector<ColumnMeta> meta, const RowStore& like,
                               const LoadProgress& progress, std::function<void()> rowsWaiting)
    : result_(result), meta_(std::move(meta)), progress_(progress), rowsWaiting_(std::move(rowsWaiting))
{
    // The batches are sized by themselves, not by the whole result.
    progress_.expectedRows = 0;
    asVariants_.assign(meta_.size(), 0);
    for (size_t c = 0; c < meta_.size() && c < like.cols.size(); ++c)
        asVariants_[c] = like.cols[c].storage == Storage::Variant ? 1 : 0;
    thread_ = std::thread([this] { run(); });
}

BackgroundRead::~BackgroundRead()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::unique_ptr<RowStore> BackgroundRead::emptyBatch()
{
    std::unique_ptr<RowStore> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            batch = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!batch)
        batch = std::make_unique<RowStore>();
    batch->cols.resize(meta_.size());
    for (size_t c = 0; c < meta_.size(); ++c) {
        batch->cols[c].init(meta_[c].type);
        if (asVariants_[c])
            batch->cols[c].toVariantStorage();
    }
    batch->status.clear();
    return batch;
}

void BackgroundRead::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || ready_.size() < kMostWaiting; });
            if (stop_)
                return;
        }
        std::unique_ptr<RowStore> batch = emptyBatch();
        std::exception_ptr failure;
        const auto started = std::chrono::steady_clock::now();
        try {
            while (!progress_.done && batch->rowCount() < kBatchRows && !stop_) {
                result_.loadRows(*batch, meta_, progress_, kStepRows);
                if (std::chrono::steady_clock::now() - started >= kBatchTime)
                    break;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        for (size_t c = 0; c < batch->cols.size(); ++c)
            if (batch->cols[c].storage == Storage::Variant)
                asVariants_[c] = 1;
        const bool last = failure || progress_.done;
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (batch->rowCount() > 0)
                ready_.push_back(std::move(batch));
            else if (spare_.size() < kMostSpare)
                spare_.push_back(std::move(batch));
            error_ = failure;
            done_ = last;
            tell = !told_ && (!ready_.empty() || done_);
            if (tell)
                told_ = true;
        }
        changed_.notify_all();
        if (tell && rowsWaiting_)
            rowsWaiting_();
        if (last || stop_)
            return;
    }
}

size_t BackgroundRead::takeInto(RowStore& store, bool wait)
{
    std::deque<std::unique_ptr<RowStore>> batches;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait)
            changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        batches.swap(ready_);
        told_ = false;
    }
    changed_.notify_all();  // room for the reader again
    size_t rows = 0;
    for (const auto& b : batches) {
        rows += b->rowCount();
        appendRows(store, *b);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& b : batches)
        if (spare_.size() < kMostSpare)
            spare_.push_back(std::move(b));
    return rows;
}

bool BackgroundRead::finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return done_ && ready_.empty();
}

std::exception_ptr BackgroundRead::error() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

}  // namespace qdb
