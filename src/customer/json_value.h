#pragma once
// The value tree the JSON reader builds: object (keys compared exactly, kept in the order they
// were added), array (indexed from 1), text, exact decimal number, boolean, null, and empty (no
// value could be read, or an absent key). Containers are shared: a copy of a JsonValue names the
// same object or array.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// An exact decimal: a signed integer of up to 96 bits and 0 to 28 decimals.
class JsonNumber {
public:
    // Sign, digits with at most one point, an exponent with its own sign; nullopt for anything
    // else, or a value outside the 96-bit range.
    static std::optional<JsonNumber> fromText(QStringView text);
    // Plain decimal text: "-12.5", "1000"; no exponent, no trailing zeros, "0" for zero.
    QString text() const;
    friend bool operator==(const JsonNumber&, const JsonNumber&) = default;

private:
    // The mantissa (|m| < 2^96) in two halves: a 16-byte aligned __int128 would pad every value of
    // a reply's tree, numbers or not.
    __int128 mantissa() const { return __int128((unsigned __int128)uint64_t(high_) << 64 | low_); }
    void setMantissa(__int128 m)
    {
        low_ = uint64_t(m);
        high_ = int64_t(m >> 64);
    }
    uint64_t low_ = 0;
    int64_t high_ = 0;
    int scale_ = 0;           // 0..28, trailing zeros removed
};

class JsonValue;
using JsonEntry = std::pair<QString, JsonValue>;
class JsonTreeBuilder;

class JsonValue {
public:
    enum class Kind : uint8_t { Empty, Null, Boolean, Number, Text, Object, Array };

    JsonValue() = default;
    static JsonValue null();
    static JsonValue boolean(bool b);
    static JsonValue number(const JsonNumber& n);
    static JsonValue text(const QString& s);
    static JsonValue object();
    static JsonValue array();

    Kind kind() const { return node_.kind; }
    bool isEmpty() const { return node_.kind == Kind::Empty; }
    bool isNull() const { return node_.kind == Kind::Null; }
    bool isObject() const { return node_.kind == Kind::Object; }
    bool isArray() const { return node_.kind == Kind::Array; }
    bool isText() const { return node_.kind == Kind::Text; }
    bool toBool() const { return node_.flag; }
    // Zero for any other kind.
    const JsonNumber& toNumber() const;
    // Text as it stands, a number's plain text, True/False, "" for null and empty; nullopt for
    // an object or an array.
    std::optional<QString> scalarText() const;

    // Objects and arrays: the number of entries (0 for any other kind).
    int Count() const;
    // Object: the value of key, empty when absent or not an object.
    JsonValue Item(const QString& key) const;
    // Array: element i (1-based), empty out of range or not an array.
    JsonValue Item(int i) const;
    bool Exists(const QString& key) const;
    QStringList Keys() const;                // in insertion order
    std::vector<JsonEntry> Entries() const;  // in insertion order; arrays give empty keys
    // Object: false (and nothing added) when the key is already there.
    bool Add(const QString& key, const JsonValue& value);
    // Array: appends.
    void Add(const JsonValue& value);

    // What a tree is made of. A reading puts every text, number, container and entry of its tree
    // in one store, allocated in large chunks: a reply of a megabyte has tens of thousands of
    // entries, and a heap block, a shared count and a hash apiece cost more than the reading.
    struct Store;
    struct Box;
    struct Node {
        Kind kind = Kind::Empty;
        bool flag = false;
        uint32_t size = 0;   // a text's length
        union {
            const char16_t* chars;
            const JsonNumber* number;
            Box* box;
        };
        Node() : chars(nullptr) {}
    };
    struct Member {
        const uint32_t* key = nullptr;   // the key's length, then its characters; arrays: none
        Node value;
        QStringView keyView() const
        {
            return key ? QStringView(reinterpret_cast<const char16_t*>(key + 1), qsizetype(*key)) : QStringView();
        }
    };

private:
    friend class JsonTreeBuilder;
    JsonValue(std::shared_ptr<Store> store, const Node& node) : store_(std::move(store)), node_(node) {}
    JsonValue member(const Member& m) const { return JsonValue(store_, m.value); }
    // The entry of key, -1 when absent.
    int find(QStringView key) const;

    std::shared_ptr<Store> store_;   // keeps the texts and containers node_ points into alive
    Node node_;
};

// The reader's side of a tree: every value of one reading made in one store, and each
// container's entries gathered on a stack shared by the whole reading and laid down in one piece
// when the container ends, so that no container grows entry by entry.
class JsonTreeBuilder {
public:
    // The store's first chunk is sized by the text it will hold.
    explicit JsonTreeBuilder(qsizetype textLength);
    ~JsonTreeBuilder();
    JsonTreeBuilder(const JsonTreeBuilder&) = delete;
    JsonTreeBuilder& operator=(const JsonTreeBuilder&) = delete;

    JsonValue text(QStringView s);
    JsonValue number(const JsonNumber& n);

    // One object or array being read: its entries from mark on.
    struct Open {
        std::size_t mark = 0;
        // Objects past a few keys: a hash of their entries, on a stack of such beside the entries.
        std::size_t keyTable = 0;
        uint32_t keySlots = 0;
    };
    Open open() const;
    // Object: false (and nothing added) when the key is already among the object's entries.
    bool addMember(Open& o, QStringView key, const JsonValue& value);
    void addElement(const Open& o, const JsonValue& value);
    // The finished container, its entries taken off the stack.
    JsonValue close(const Open& o, JsonValue::Kind kind);

private:
    std::shared_ptr<JsonValue::Store> store_;
};
