#pragma once
// Internal: column-wise row storage of client data sets. Each column keeps
// its values in one typed vector (integers, floats, date-times as
// milliseconds, texts and blobs as slices of one byte pool), so a million
// rows take little more room than the database file and load at the speed of
// the provider's cursor. Values that do not fit a column's type (SQLite is
// dynamically typed) turn that column into a column of variants.
#include "platform/db/db_types.h"

#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace qdb {

// Raw memory for PodArray: small blocks from malloc, large ones mapped from
// the system, so growing a large block remaps its pages instead of copying
// them.
void* podAllocate(size_t bytes);
void* podReallocate(void* block, size_t oldBytes, size_t newBytes, size_t usedBytes);
void podRelease(void* block, size_t bytes);

// A growable array of plain values. Growth doubles the capacity; a large
// array grows by remapping (no copy), so reading millions of rows never
// copies what was read, and the room reserved but not yet written takes no
// memory.
template <class T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>, "PodArray holds plain values only");

public:
    PodArray() = default;
    PodArray(const PodArray& o) { append(o.data(), o.size()); }
    PodArray(PodArray&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) { o.p_ = nullptr; o.n_ = o.cap_ = 0; }
    PodArray& operator=(const PodArray& o)
    {
        if (this != &o) {
            n_ = 0;
            append(o.data(), o.size());
        }
        return *this;
    }
    PodArray& operator=(PodArray&& o) noexcept
    {
        if (this != &o) {
            podRelease(p_, cap_ * sizeof(T));
            p_ = o.p_;
            n_ = o.n_;
            cap_ = o.cap_;
            o.p_ = nullptr;
            o.n_ = o.cap_ = 0;
        }
        return *this;
    }
    ~PodArray() { podRelease(p_, cap_ * sizeof(T)); }

    size_t size() const { return n_; }
    size_t capacity() const { return cap_; }
    bool empty() const { return n_ == 0; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    T& operator[](size_t i) { return p_[i]; }
    const T& operator[](size_t i) const { return p_[i]; }
    T* begin() { return p_; }
    T* end() { return p_ + n_; }
    const T* begin() const { return p_; }
    const T* end() const { return p_ + n_; }
    T& back() { return p_[n_ - 1]; }

    void push_back(T v)
    {
        if (n_ == cap_)
            grow(n_ + 1);
        p_[n_++] = v;
    }
    void append(const T* src, size_t count)
    {
        if (count == 0)
            return;
        if (n_ + count > cap_)
            grow(n_ + count);
        std::memcpy(static_cast<void*>(p_ + n_), src, count * sizeof(T));
        n_ += count;
    }
    void resize(size_t count, T v = T())
    {
        if (count > cap_)
            grow(count);
        for (size_t i = n_; i < count; ++i)
            p_[i] = v;
        n_ = count;
    }
    void assign(size_t count, T v)
    {
        n_ = 0;
        resize(count, v);
    }
    void reserve(size_t count)
    {
        if (count > cap_)
            setCapacity(count);
    }
    // Keeps the memory, like std::vector.
    void clear() { n_ = 0; }
    void shrink_to_fit()
    {
        if (cap_ > n_)
            setCapacity(n_);
    }

private:
    void grow(size_t needed) { setCapacity(std::max(needed, cap_ < 16 ? size_t(16) : cap_ * 2)); }
    void setCapacity(size_t count)
    {
        if (count == 0) {
            podRelease(p_, cap_ * sizeof(T));
            p_ = nullptr;
            cap_ = 0;
            return;
        }
        p_ = static_cast<T*>(podReallocate(p_, cap_ * sizeof(T), count * sizeof(T), n_ * sizeof(T)));
        cap_ = count;
    }
    T* p_ = nullptr;
    size_t n_ = 0;
    size_t cap_ = 0;
};

enum class Storage : uint8_t { Int, Float, Text, Bytes, DateTime, Variant };
Storage storageFor(TFieldType t);

// Milliseconds of a date-time counted from the start of the Julian day 0,
// without time zones.
qint64 dateTimeToMs(const QDateTime& dt);
QDateTime msToDateTime(qint64 ms);

// The value of `v` converted to the canonical type of a field of type `t`
// (int/qlonglong/bool/double/QString/QByteArray/QDate/QTime/QDateTime). A null
// or invalid variant stays null. Sets *ok to false when `v` cannot be
// converted (text "abc" into an integer field).
QVariant coerceToFieldType(const QVariant& v, TFieldType t, bool* ok);

class Column {
public:
    Storage storage = Storage::Variant;
    TFieldType type = ftUnknown;
    PodArray<uint8_t> nulls;
    PodArray<qint64> ints;
    PodArray<double> floats;
    PodArray<uint64_t> offs;
    PodArray<uint32_t> lens;
    PodArray<char> pool;
    std::vector<QVariant> vars;

    void init(TFieldType t);
    void reserve(size_t n);
    size_t size() const { return nulls.size(); }

    void appendNull();
    void appendInt(qint64 v) { nulls.push_back(0); ints.push_back(v); }
    void appendFloat(double v) { nulls.push_back(0); floats.push_back(v); }
    void appendBytes(std::string_view v);
    void appendVariant(const QVariant& canonical);  // any storage; value already canonical

    bool isNull(size_t r) const { return nulls[r] != 0; }
    std::string_view bytesView(size_t r) const { return std::string_view(pool.data() + offs[r], lens[r]); }
    QVariant get(size_t r) const;
    void set(size_t r, const QVariant& canonical);
    // Converts the column to variants, keeping its values.
    void toVariantStorage();
    size_t memoryBytes() const;
};

struct RowStore {
    std::vector<Column> cols;
    std::vector<uint8_t> status;  // TUpdateStatus per stored row
    // Values of a row as read from the database, kept for rows changed but
    // not yet written (batch updates) and for write-back by original values.
    std::unordered_map<uint32_t, std::vector<QVariant>> originals;

    uint32_t rowCount() const { return uint32_t(status.size()); }
    uint32_t appendRow(const std::vector<QVariant>& canonical);
    std::vector<QVariant> rowValues(uint32_t r) const;
    void setRow(uint32_t r, const std::vector<QVariant>& canonical);
    void clear();
    size_t memoryBytes() const;
};

}  // namespace qdb
