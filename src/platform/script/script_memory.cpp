// The memory budget of the runs: charges, and the measurement of what the
// runs hold when the charges pass the budget.
#include "platform/script/script_engine.h"
#include "platform/script/script_value.h"

#include <unordered_set>

namespace script {

thread_local MemoryLedger* t_memory = nullptr;

namespace {
constexpr int64_t kHeapOverhead = 32;
// Strings this long or longer are counted once however many values share them.
constexpr qsizetype kSharedStringChars = 16;
}  // namespace

// A walk over the values of the runs; every heap block, string list and
// longer string is counted once, and the walk ends as soon as it passes
// `stopAt`. It holds no recursion: nested arrays and records wait in a list.
struct MemoryWalk {
    int64_t total = 0;
    int64_t stopAt = INT64_MAX;
    std::unordered_set<const void*> seen;
    std::vector<const Heap*> heaps;

    bool over() const { return total > stopAt; }
    void bytes(int64_t n) { total += n; }
    void string(const QString& s)
    {
        const qsizetype cap = s.capacity();
        if (cap <= 0) return;  // empty, or text the program holds
        if (cap >= kSharedStringChars && !seen.insert(s.constData()).second) return;
        bytes(StringBytes(cap));
    }
    void value(const Value& v)
    {
        if (!v.s.isNull()) string(v.s);
        if (v.h && seen.insert(v.h.get()).second) {
            bytes(kHeapOverhead);
            heaps.push_back(v.h.get());
        }
        if (v.o) {
            auto* list = dynamic_cast<const ScriptStringList*>(v.o.get());
            if (list && seen.insert(list).second) {
                bytes(int64_t(sizeof(ScriptStringList)) + kHeapOverhead + int64_t(list->lines_.capacity()) * int64_t(sizeof(QString)));
                for (const QString& line : list->lines_) {
                    string(line);
                    if (over()) return;
                }
            }
        }
    }
    void values(const Value* v, size_t n)
    {
        for (size_t k = 0; k < n && !over(); ++k) value(v[k]);
    }
    void drain()
    {
        while (!heaps.empty() && !over()) {
            const Heap* h = heaps.back();
            heaps.pop_back();
            h->measure(*this);
        }
    }
};

void Heap::measure(MemoryWalk& walk) const
{
    walk.bytes(int64_t(sizeof(TextFileData)));  // sets and text files: small blocks
}

void RecordData::measure(MemoryWalk& walk) const
{
    walk.bytes(int64_t(sizeof(RecordData) + f.capacity() * sizeof(Value)));
    walk.values(f.data(), f.size());
}

void ArrayData::measure(MemoryWalk& walk) const
{
    walk.bytes(int64_t(sizeof(ArrayData) + e.capacity() * sizeof(Value)));
    walk.values(e.data(), e.size());
}

void ValueStack::measure(MemoryWalk& walk) const
{
    for (size_t k = 0; k < chunks_.size() && !walk.over(); ++k) {
        walk.bytes(int64_t(sizes_[k]) * int64_t(sizeof(Value)));
        const size_t used = k < cur_ ? size_t(used_[k]) : k == cur_ ? size_t(top_ - chunkBase_) : 0;
        walk.values(chunks_[k].get(), used);
    }
}

int64_t MemoryLedger::measure() const
{
    MemoryWalk walk;
    walk.stopAt = limit;
    for (const Exec* x : runs) {
        if (x->prog && walk.seen.insert(&x->prog->globalValues).second)
            walk.values(x->prog->globalValues.data(), x->prog->globalValues.size());
        x->stack.measure(walk);
        walk.drain();
        if (walk.over()) break;
    }
    return walk.total;
}

void MemoryLedger::settle(int64_t pending)
{
    const int64_t live = measure();
    charged = live;
    if (live > limit - pending || limit - pending - live < limit / 16) ThrowOutOfMemory();
    charged = live + pending;
}

void ReleaseNested(std::vector<Value>& values)
{
    // The outermost release on this thread collects the blocks whose last
    // owner goes and frees them one by one; freeing one of them only adds its
    // own blocks to the list.
    thread_local std::vector<std::shared_ptr<Heap>>* pending = nullptr;
    const bool outermost = pending == nullptr;
    std::vector<std::shared_ptr<Heap>> blocks;
    if (outermost) pending = &blocks;
    for (Value& v : values) {
        if (v.h && v.h.use_count() == 1) {
            try {
                pending->push_back(std::move(v.h));
            } catch (...) {
                // No room for the list: this block is freed where it is.
            }
        }
    }
    if (!outermost) return;
    while (!blocks.empty()) {
        std::shared_ptr<Heap> h = std::move(blocks.back());
        blocks.pop_back();
        h.reset();
    }
    pending = nullptr;
}

[[noreturn]] void ThrowOutOfMemory()
{
    Throw(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
}

void ChargeString(int64_t chars)
{
    if (chars > kMaxStringLength) ThrowOutOfMemory();
    ChargeMemory(StringBytes(chars));
}

}  // namespace script

void ScriptChargeMemory(qint64 bytes)
{
    script::ChargeMemory(bytes);
}
