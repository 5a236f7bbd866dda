#include "customer/json_value.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr int kMaxScale = 28;
const __int128 kMantissaLimit = __int128(1) << 96;

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::optional<JsonNumber> JsonNumber::fromText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // Digits without the point; the point's place gives the scale. Decimals past what 96 bits
    // hold are dropped.
    __int128 mantissa = 0;
    int64_t exponent = 0;
    bool anyDigit = false, point = false, dropped = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (!IsDigit(c))
            break;
        anyDigit = true;
        const int d = c.unicode() - u'0';
        if (!dropped && mantissa * 10 + d < kMantissaLimit) {
            mantissa = mantissa * 10 + d;
            if (point)
                --exponent;
        } else if (!point) {
            return std::nullopt;   // the whole part alone is past 96 bits
        } else {
            dropped = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            expNegative = text[i++] == u'-';
        int64_t e = 0;
        bool expDigit = false;
        for (; i < n && IsDigit(text[i]); ++i) {
            expDigit = true;
            if (e < 100000)
                e = e * 10 + (text[i].unicode() - u'0');
        }
        if (!expDigit)
            return std::nullopt;
        exponent += expNegative ? -e : e;
    }
    if (i != n)
        return std::nullopt;
    // Scale into 0..28: whole powers multiply (within range), decimals past 28 round half even.
    while (exponent > 0) {
        if (mantissa == 0) {
            exponent = 0;
            break;
        }
        mantissa *= 10;
        if (mantissa >= kMantissaLimit)
            return std::nullopt;
        --exponent;
    }
    while (exponent < -kMaxScale) {
        if (mantissa == 0) {
            exponent = 0;
            break;
        }
        const int digit = int(mantissa % 10);
        mantissa /= 10;
        if (digit > 5 || (digit == 5 && (mantissa % 2) == 1))
            ++mantissa;
        ++exponent;
    }
    int scale = int(-exponent);
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    JsonNumber r;
    r.setMantissa(negative ? -mantissa : mantissa);
    r.scale_ = mantissa == 0 ? 0 : scale;
    return r;
}

QString JsonNumber::text() const
{
    const __int128 own = mantissa();
    __int128 m = own < 0 ? -own : own;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    if (scale_ > 0) {
        if (digits.size() <= scale_)
            digits = QString(scale_ - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale_, u'.');
    }
    return own < 0 ? u'-' + digits : digits;
}

namespace {

constexpr std::size_t kMinChunk = 512;
constexpr std::size_t kMaxChunk = std::size_t(1) << 20;

// Large chunks of finished trees, kept for the next reading up to a bound: a long reply takes
// them again instead of memory that has to be found and touched afresh. Chunks of small trees go
// straight back to the heap.
using Chunk = std::pair<void*, std::size_t>;
struct ChunkList : std::vector<Chunk> {
    ChunkList() = default;
    ChunkList(const ChunkList&) = delete;
    ChunkList& operator=(const ChunkList&) = delete;
    ~ChunkList()
    {
        for (const Chunk& c : *this)
            std::free(c.first);
    }
};
ChunkList& SpareChunks()
{
    static ChunkList spare;
    return spare;
}
constexpr std::size_t kKeptChunkBytes = std::size_t(12) << 20;
std::size_t g_keptChunkBytes = 0;
// Readings run on the window thread, but a tree may end on another.
std::mutex g_spareChunksLock;

// A chunk of at least size bytes, and its size.
Chunk TakeChunk(std::size_t size)
{
    if (size >= kMaxChunk) {
        const std::lock_guard lock(g_spareChunksLock);
        ChunkList& spare = SpareChunks();
        // The smallest that holds size, and not more than twice it.
        auto best = spare.end();
        for (auto c = spare.begin(); c != spare.end(); ++c)
            if (c->second >= size && c->second <= 2 * size && (best == spare.end() || c->second < best->second))
                best = c;
        if (best != spare.end()) {
            const Chunk c = *best;
            spare.erase(best);
            g_keptChunkBytes -= c.second;
            return c;
        }
    }
    void* c = std::malloc(size);
    if (!c)
        throw std::bad_alloc();
    return {c, size};
}

void GiveBackChunk(const Chunk& c)
{
    if (c.second >= kMaxChunk) {
        const std::lock_guard lock(g_spareChunksLock);
        if (g_keptChunkBytes + c.second <= kKeptChunkBytes) {
            SpareChunks().push_back(c);
            g_keptChunkBytes += c.second;
            return;
        }
    }
    std::free(c.first);
}

} // namespace

// The store of a tree: chunks handed out in order and freed together. Nodes, containers,
// entries, texts and numbers need no destructor, so giving back the chunks is all.
struct JsonValue::Store {
    explicit Store(std::size_t firstChunk) : next_(std::clamp(firstChunk, kMinChunk, kMaxChunk)) {}
    ~Store()
    {
        for (const Chunk& c : chunks_)
            GiveBackChunk(c);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void* allocate(std::size_t bytes)
    {
        bytes = (bytes + 7) & ~std::size_t(7);
        if (bytes > left_) {
            chunks_.reserve(chunks_.size() + 1);
            const Chunk c = TakeChunk(std::max(next_, bytes));
            chunks_.push_back(c);
            cur_ = static_cast<char*>(c.first);
            left_ = c.second;
            next_ = std::min(next_ * 2, kMaxChunk);
        }
        void* p = cur_;
        cur_ += bytes;
        left_ -= bytes;
        return p;
    }
    template <typename T>
    T* make(std::size_t n = 1)
    {
        return static_cast<T*>(allocate(n * sizeof(T)));
    }
    const char16_t* copy(QStringView s)
    {
        if (s.isEmpty())
            return nullptr;
        char16_t* p = make<char16_t>(std::size_t(s.size()));
        std::memcpy(p, s.utf16(), std::size_t(s.size()) * sizeof(char16_t));
        return p;
    }
    // A key: its length, then its characters.
    const uint32_t* key(QStringView k)
    {
        if (k.isEmpty())
            return nullptr;
        auto* p = static_cast<uint32_t*>(allocate(sizeof(uint32_t) + std::size_t(k.size()) * sizeof(char16_t)));
        *p = uint32_t(k.size());
        std::memcpy(p + 1, k.utf16(), std::size_t(k.size()) * sizeof(char16_t));
        return p;
    }
    Box* box();

    // Stores whose containers or texts were added into this one's: they live as long as it does.
    std::vector<std::shared_ptr<Store>> adopted;

private:
    std::vector<Chunk> chunks_;
    char* cur_ = nullptr;
    std::size_t left_ = 0;
    std::size_t next_;
};

// An object or array: its entries in one run of the store it was made in (a run laid down anew
// when an added entry no longer fits), and for an object past a few keys, once looked up, a hash
// of its keys: the count of slots (a power of two), then the slots (open addressing, each an
// entry's number plus one).
struct JsonValue::Box {
    Store* owner;
    Member* items;
    uint32_t* index;
    uint32_t count;
    uint32_t capacity;
};

JsonValue::Box* JsonValue::Store::box()
{
    Box* b = make<Box>();
    *b = Box{this, nullptr, nullptr, 0, 0};
    return b;
}

namespace {

// Up to this many keys an object is searched from its first entry.
constexpr uint32_t kJsonIndexFrom = 16;

std::size_t KeyHash(QStringView key)
{
    return qHash(key, qGlobalQHashSeed());
}

// A hash of entries [0, count) of items: table for at least twice the count.
uint32_t SlotsFor(uint32_t count)
{
    uint32_t table = 64;
    while (table < 2 * count)
        table *= 2;
    return table;
}

void IndexInsert(uint32_t* table, uint32_t size, const JsonValue::Member* items, uint32_t i)
{
    std::size_t s = KeyHash(items[i].keyView()) & (size - 1);
    while (table[s] != 0)
        s = (s + 1) & (size - 1);
    table[s] = i + 1;
}

void IndexFill(uint32_t* table, uint32_t size, const JsonValue::Member* items, uint32_t count)
{
    std::fill_n(table, size, 0u);
    for (uint32_t i = 0; i < count; ++i)
        IndexInsert(table, size, items, i);
}

int IndexFind(const uint32_t* table, uint32_t size, const JsonValue::Member* items, QStringView key)
{
    for (std::size_t s = KeyHash(key) & (size - 1); table[s] != 0; s = (s + 1) & (size - 1))
        if (items[table[s] - 1].keyView() == key)
            return int(table[s] - 1);
    return -1;
}

int LinearFind(const JsonValue::Member* items, uint32_t count, QStringView key)
{
    for (uint32_t i = 0; i < count; ++i)
        if (items[i].keyView() == key)
            return int(i);
    return -1;
}

const JsonNumber kZero;

} // namespace

JsonValue JsonValue::null()
{
    JsonValue v;
    v.node_.kind = Kind::Null;
    return v;
}

JsonValue JsonValue::boolean(bool b)
{
    JsonValue v;
    v.node_.kind = Kind::Boolean;
    v.node_.flag = b;
    return v;
}

JsonValue JsonValue::number(const JsonNumber& n)
{
    auto store = std::make_shared<Store>(sizeof(JsonNumber));
    Node node;
    node.kind = Kind::Number;
    JsonNumber* p = store->make<JsonNumber>();
    *p = n;
    node.number = p;
    return JsonValue(std::move(store), node);
}

JsonValue JsonValue::text(const QString& s)
{
    auto store = std::make_shared<Store>(std::size_t(s.size()) * sizeof(char16_t));
    Node node;
    node.kind = Kind::Text;
    node.size = uint32_t(s.size());
    node.chars = store->copy(s);
    return JsonValue(std::move(store), node);
}

JsonValue JsonValue::object()
{
    auto store = std::make_shared<Store>(sizeof(Box));
    Node node;
    node.kind = Kind::Object;
    node.box = store->box();
    return JsonValue(std::move(store), node);
}

JsonValue JsonValue::array()
{
    JsonValue v = object();
    v.node_.kind = Kind::Array;
    return v;
}

const JsonNumber& JsonValue::toNumber() const
{
    return node_.kind == Kind::Number ? *node_.number : kZero;
}

std::optional<QString> JsonValue::scalarText() const
{
    switch (node_.kind) {
    case Kind::Text: return QString(reinterpret_cast<const QChar*>(node_.chars), qsizetype(node_.size));
    case Kind::Number: return node_.number->text();
    case Kind::Boolean: return node_.flag ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Null:
    case Kind::Empty: return QString();
    case Kind::Object:
    case Kind::Array: break;
    }
    return std::nullopt;
}

int JsonValue::Count() const
{
    return isObject() || isArray() ? int(node_.box->count) : 0;
}

int JsonValue::find(QStringView key) const
{
    Box& b = *node_.box;
    if (b.count <= kJsonIndexFrom)
        return LinearFind(b.items, b.count, key);
    if (!b.index) {
        // Built at the first look-up: most of a reply's objects are only read through.
        const uint32_t size = SlotsFor(b.count);
        b.index = b.owner->make<uint32_t>(size + 1);
        b.index[0] = size;
        IndexFill(b.index + 1, size, b.items, b.count);
    }
    return IndexFind(b.index + 1, b.index[0], b.items, key);
}

JsonValue JsonValue::Item(const QString& key) const
{
    if (!isObject())
        return {};
    const int i = find(key);
    return i < 0 ? JsonValue() : member(node_.box->items[i]);
}

JsonValue JsonValue::Item(int i) const
{
    if (!isArray() || i < 1 || i > Count())
        return {};
    return member(node_.box->items[i - 1]);
}

bool JsonValue::Exists(const QString& key) const
{
    return isObject() && find(key) >= 0;
}

QStringList JsonValue::Keys() const
{
    QStringList keys;
    if (isObject())
        for (uint32_t i = 0; i < node_.box->count; ++i)
            keys << node_.box->items[i].keyView().toString();
    return keys;
}

std::vector<JsonEntry> JsonValue::Entries() const
{
    std::vector<JsonEntry> entries;
    if (isObject() || isArray()) {
        entries.reserve(node_.box->count);
        for (uint32_t i = 0; i < node_.box->count; ++i)
            entries.emplace_back(node_.box->items[i].keyView().toString(), member(node_.box->items[i]));
    }
    return entries;
}

namespace {

// Appends an entry to a box, its run laid down anew when full; a value of another store keeps
// that store alive as long as the box's own.
void Append(JsonValue::Box& b, QStringView key, const JsonValue::Node& value, const std::shared_ptr<JsonValue::Store>& from)
{
    JsonValue::Store& owner = *b.owner;
    if (from && from.get() != &owner
        && std::find(owner.adopted.begin(), owner.adopted.end(), from) == owner.adopted.end())
        owner.adopted.push_back(from);
    if (b.count == b.capacity) {
        const uint32_t capacity = std::max<uint32_t>(4, b.capacity * 2);
        auto* items = owner.make<JsonValue::Member>(capacity);
        if (b.count != 0)
            std::memcpy(static_cast<void*>(items), b.items, b.count * sizeof(JsonValue::Member));
        b.items = items;
        b.capacity = capacity;
    }
    JsonValue::Member& m = b.items[b.count++];
    m.key = owner.key(key);
    m.value = value;
    if (b.index) {
        if (2 * b.count > b.index[0]) {
            const uint32_t size = SlotsFor(b.count);
            b.index = owner.make<uint32_t>(size + 1);
            b.index[0] = size;
            IndexFill(b.index + 1, size, b.items, b.count);
        } else {
            IndexInsert(b.index + 1, b.index[0], b.items, b.count - 1);
        }
    }
}

} // namespace

bool JsonValue::Add(const QString& key, const JsonValue& value)
{
    if (!isObject() || find(key) >= 0)
        return false;
    Append(*node_.box, key, value.node_, value.store_);
    return true;
}

void JsonValue::Add(const JsonValue& value)
{
    if (isArray())
        Append(*node_.box, QStringView(), value.node_, value.store_);
}

namespace {

// The entries of the containers being read, innermost last. Kept between readings up to a bound,
// so that a long reply does not take fresh memory for it each time.
std::vector<JsonValue::Member>& OpenEntries()
{
    static std::vector<JsonValue::Member> entries;
    return entries;
}
constexpr std::size_t kKeptOpenEntries = std::size_t(1) << 17;

// The hashes of the keys of the big objects being read, innermost last; kept the same way.
std::vector<uint32_t>& OpenKeyTables()
{
    static std::vector<uint32_t> tables;
    return tables;
}
constexpr std::size_t kKeptKeyTables = std::size_t(1) << 18;

} // namespace

JsonTreeBuilder::JsonTreeBuilder(qsizetype textLength)
    : store_(std::make_shared<JsonValue::Store>(std::size_t(std::max<qsizetype>(textLength, 0)) * 4))
{
    // An entry takes two characters or more: room for them all, up to what is kept, so that the
    // stack is not copied as it grows (only the part used is ever touched).
    OpenEntries().clear();
    OpenEntries().reserve(std::min(std::size_t(std::max<qsizetype>(textLength, 0)) / 2 + 1, kKeptOpenEntries));
    // A key takes two characters or more, and a hash two to four slots a key.
    OpenKeyTables().clear();
    OpenKeyTables().reserve(std::min(std::size_t(std::max<qsizetype>(textLength, 0)) * 2, kKeptKeyTables));
}

JsonTreeBuilder::~JsonTreeBuilder()
{
    std::vector<JsonValue::Member>& entries = OpenEntries();
    entries.clear();
    if (entries.capacity() > kKeptOpenEntries)
        entries.shrink_to_fit();
    std::vector<uint32_t>& tables = OpenKeyTables();
    tables.clear();
    if (tables.capacity() > kKeptKeyTables)
        tables.shrink_to_fit();
}

JsonValue JsonTreeBuilder::text(QStringView s)
{
    JsonValue::Node node;
    node.kind = JsonValue::Kind::Text;
    node.size = uint32_t(s.size());
    node.chars = store_->copy(s);
    return JsonValue(store_, node);
}

JsonValue JsonTreeBuilder::number(const JsonNumber& n)
{
    JsonValue::Node node;
    node.kind = JsonValue::Kind::Number;
    JsonNumber* p = store_->make<JsonNumber>();
    *p = n;
    node.number = p;
    return JsonValue(store_, node);
}

JsonTreeBuilder::Open JsonTreeBuilder::open() const
{
    Open o;
    o.mark = OpenEntries().size();
    return o;
}

bool JsonTreeBuilder::addMember(Open& o, QStringView key, const JsonValue& value)
{
    std::vector<JsonValue::Member>& entries = OpenEntries();
    const JsonValue::Member* items = entries.data() + o.mark;
    const auto count = uint32_t(entries.size() - o.mark);
    std::vector<uint32_t>& tables = OpenKeyTables();
    if (count <= kJsonIndexFrom ? LinearFind(items, count, key) >= 0
                                : IndexFind(tables.data() + o.keyTable, o.keySlots, items, key) >= 0)
        return false;
    JsonValue::Member m;
    m.key = store_->key(key);
    m.value = value.node_;
    entries.push_back(m);
    items = entries.data() + o.mark;
    const uint32_t n = count + 1;
    if (n > kJsonIndexFrom) {
        // The objects inside this one have ended: its hash is the last on the stack.
        if (2 * n > o.keySlots) {
            if (o.keySlots == 0)
                o.keyTable = tables.size();
            o.keySlots = SlotsFor(n);
            tables.resize(o.keyTable + o.keySlots);
            IndexFill(tables.data() + o.keyTable, o.keySlots, items, n);
        } else {
            IndexInsert(tables.data() + o.keyTable, o.keySlots, items, n - 1);
        }
    }
    return true;
}

void JsonTreeBuilder::addElement(const Open&, const JsonValue& value)
{
    JsonValue::Member m;
    m.value = value.node_;
    OpenEntries().push_back(m);
}

JsonValue JsonTreeBuilder::close(const Open& o, JsonValue::Kind kind)
{
    std::vector<JsonValue::Member>& entries = OpenEntries();
    JsonValue::Box* b = store_->box();
    const auto count = uint32_t(entries.size() - o.mark);
    if (count != 0) {
        b->items = store_->make<JsonValue::Member>(count);
        std::memcpy(static_cast<void*>(b->items), entries.data() + o.mark, count * sizeof(JsonValue::Member));
        b->count = b->capacity = count;
        entries.resize(o.mark);
    }
    if (o.keySlots != 0)
        OpenKeyTables().resize(o.keyTable);
    JsonValue::Node node;
    node.kind = kind;
    node.box = b;
    return JsonValue(store_, node);
}
