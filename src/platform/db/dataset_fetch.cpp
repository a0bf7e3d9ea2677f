// Reading a client data set's rows a little at a time: the first rows when
// the data set opens, the rest in short slices while the event loop has
// nothing else to do, or at once when something needs the whole result.
#include "platform/db/dataset_internal.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

using namespace qdb::dataset_detail;

namespace {
// Rows read when the data set opens: more than any grid shows at once.
constexpr size_t kFirstRows = 1000;
// A slice in idle time: rows between two looks at the clock, and its length.
constexpr size_t kSliceStep = 512;
constexpr int kSliceMs = 8;
// The longest time read rows wait to be announced to the views.
constexpr qint64 kAnnounceMs = 250;
// While a caller holds the controls, rows read on the reader's thread wait;
// they are looked for again this often.
constexpr int kHeldRetryMs = 10;

QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}
}  // namespace

void TDataSet::beginReading(std::unique_ptr<qdb::Result> result, bool inBackground, int maxRecords, qint64 expectedRows)
{
    // A sorted view needs every row.
    if (!sortText_.isEmpty())
        inBackground = false;
    std::vector<qdb::ColumnMeta> meta;
    auto fetch = std::make_unique<Fetch>();
    result->beginLoad(store_, meta, fetch->progress, maxRecords, expectedRows);
    result->loadRows(store_, meta, fetch->progress, inBackground ? kFirstRows : SIZE_MAX);
    // A column whose type its values decide and that has held no value yet
    // is read on until one decides it, as a full read would.
    while (!fetch->progress.done && fetch->progress.anyUndecided)
        result->loadRows(store_, meta, fetch->progress, kSliceStep);
    setColumns(std::move(meta));
    if (fetch->progress.done)
        return;
    fetch->result = std::move(result);
    // The rest is read on a thread of its own from now on, while this one
    // goes on building what shows the rows; the rows read are taken here
    // when the reader says they wait (or when something needs them).
    if (fetch->result->readableOnAnotherThread())
        fetch->background = std::make_unique<qdb::BackgroundRead>(*fetch->result, columns_, store_, fetch->progress, [this] {
            QMetaObject::invokeMethod(this, [this] { readInIdleTime(); }, Qt::QueuedConnection);
        });
    fetch_ = std::move(fetch);
}

void TDataSet::fetchInIdleTime()
{
    if (!fetch_)
        return;
    if (!fetchTimer_) {
        fetchTimer_ = new QTimer(this);
        connect(fetchTimer_, &QTimer::timeout, this, [this] { readInIdleTime(); });
    }
    if (fetch_->background) {
        // The reader says when rows wait; the timer only looks again while
        // a caller holds the controls.
        fetchTimer_->setSingleShot(true);
        fetchTimer_->setInterval(kHeldRetryMs);
        return;
    }
    fetchTimer_->setSingleShot(false);
    fetchTimer_->setInterval(0);
    fetchTimer_->start();
}

void TDataSet::readInIdleTime()
{
    if (!fetch_)
        return;
    // Nothing is read while a caller holds the controls (it is in the
    // middle of walking or changing the rows).
    if (ControlsDisabled()) {
        if (fetch_->background && fetchTimer_)
            fetchTimer_->start(kHeldRetryMs);
        return;
    }
    try {
        if (fetch_->background)
            takeReadRows(false);
        else
            fetchSlice(SIZE_MAX, kSliceMs);
    } catch (const std::exception&) {
        // The rows read so far stay; fetchFinished told why the rest could
        // not be read.
    }
}

bool TDataSet::takeReadRows(bool wait)
{
    const uint32_t first = store_.rowCount();
    fetch_->background->takeInto(store_, wait);
    appendFetched(first);
    if (fetch_ && fetch_->background->finished())
        endBackgroundRead();
    return fetch_ != nullptr;
}

void TDataSet::endBackgroundRead()
{
    fetch_->progress.done = true;
    if (const std::exception_ptr failure = fetch_->background->error()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            finishFetch(messageOf(e));
            throw;
        }
    }
    finishFetch(QString());
}

bool TDataSet::fetchSlice(size_t rows, int ms)
{
    if (!fetch_)
        return false;
    if (fetch_->background)
        return takeReadRows(true);
    const uint32_t first = store_.rowCount();
    QElapsedTimer clock;
    clock.start();
    size_t read = 0;
    try {
        while (read < rows && !fetch_->progress.done) {
            read += fetch_->result->loadRows(store_, columns_, fetch_->progress, std::min(kSliceStep, rows - read));
            if (ms > 0 && clock.elapsed() >= ms)
                break;
        }
    } catch (const std::exception& e) {
        appendFetched(first);
        finishFetch(messageOf(e));
        throw;
    }
    // Announcing the rows runs the views' handlers, and one of them may have
    // read the rest (a model asked for more) or closed the data set.
    appendFetched(first);
    if (fetch_ && fetch_->progress.done)
        finishFetch(QString());
    return fetch_ != nullptr;
}

void TDataSet::appendFetched(uint32_t firstStoredRow)
{
    const size_t before = view_.size();
    const uint32_t n = store_.rowCount();
    if (view_.capacity() < n)
        view_.reserve(std::max<size_t>(n, view_.capacity() * 2));
    const bool linked = masterLinked_;
    const bool filtered = bool(compiled_);
    for (uint32_t r = firstStoredRow; r < n; ++r) {
        if ((linked && !rowPassesLink(r)) || (filtered && !rowPassesFilter(r)))
            continue;
        view_.push_back(r);
    }
    if (view_.size() == before || building_)
        return;
    if (cur_ < 0) {
        // Rows arrived after every row shown was deleted: the cursor goes to
        // the first of them.
        cur_ = 0;
        bof_ = true;
        eof_ = false;
        announceFetched();
        if (!ControlsDisabled())
            emit currentChanged(currentRow());
        return;
    }
    // The views hear of new rows when they add a quarter to the rows they
    // know (or a few times a second): each announcement costs a grid work
    // over all its rows, so a long read announces a few dozen times in all.
    const size_t unannounced = view_.size() - announced_;
    if (unannounced >= std::max(kFirstRows, announced_ / 4) ||
        (sinceAnnounced_.isValid() && sinceAnnounced_.elapsed() >= kAnnounceMs))
        announceFetched();
}

void TDataSet::announceFetched()
{
    if (building_ || announced_ >= view_.size())
        return;
    const size_t first = announced_;
    announced_ = view_.size();
    sinceAnnounced_.start();
    if (ControlsDisabled()) {
        pendingReset_ = true;
        return;
    }
    // The new record of an insert stands among the rows announced; the rows
    // read after it come behind it.
    const int shift = state_ == dsInsert ? 1 : 0;
    emit rowsFetched(int(first) + shift, int(announced_) - 1 + shift);
}

void TDataSet::finishFetch(const QString& error)
{
    if (!fetch_)
        return;
    if (error.isEmpty())
        qdb::finishRows(store_, columns_, fetch_->progress);
    moveAddedRowsToEnd();
    fetch_.reset();
    announceFetched();
    if (fetchTimer_)
        fetchTimer_->stop();
    fetchEndPending_ = true;
    fetchEndError_ = error;
    if (!building_)
        announceFetchEnd();
}

void TDataSet::announceFetchEnd()
{
    if (!fetchEndPending_)
        return;
    fetchEndPending_ = false;
    emit fetchFinished(fetchEndError_);
}

void TDataSet::readRestIntoStore()
{
    if (fetch_ && fetch_->background) {
        while (!fetch_->background->finished())
            fetch_->background->takeInto(store_, true);
        endBackgroundRead();
        return;
    }
    while (fetch_ && !fetch_->progress.done) {
        try {
            fetch_->result->loadRows(store_, columns_, fetch_->progress, SIZE_MAX);
        } catch (const std::exception& e) {
            finishFetch(messageOf(e));
            throw;
        }
    }
    finishFetch(QString());
}

void TDataSet::stopFetch()
{
    fetch_.reset();
    if (fetchTimer_)
        fetchTimer_->stop();
    fetchEndPending_ = false;
}

bool TDataSet::fetchMore()
{
    if (!fetch_)
        return false;
    return fetchSlice(SIZE_MAX, kSliceMs);
}

void TDataSet::fetchAll()
{
    while (fetch_)
        fetchSlice(SIZE_MAX, 0);
}

void TDataSet::ensureRows(size_t rows)
{
    while (fetch_ && view_.size() < rows)
        fetchSlice(kSliceStep, 0);
}

void TDataSet::moveAddedRowsToEnd()
{
    if (!fetch_ || fetch_->added.empty())
        return;
    std::unordered_map<uint32_t, uint32_t> moved;
    for (const uint32_t r : fetch_->added) {
        if (store_.status[r] == kGone)
            continue;
        const uint32_t to = store_.appendRow(store_.rowValues(r));
        store_.status[to] = store_.status[r];
        store_.status[r] = kGone;
        const auto original = store_.originals.find(r);
        if (original != store_.originals.end()) {
            std::vector<QVariant> values = std::move(original->second);
            store_.originals.erase(original);
            store_.originals[to] = std::move(values);
        }
        moved[r] = to;
    }
    fetch_->added.clear();
    if (moved.empty())
        return;
    for (uint32_t& r : view_) {
        const auto it = moved.find(r);
        if (it != moved.end())
            r = it->second;
    }
}
