#pragma once
// The value tree the JSON reader builds: object (keys compared exactly, kept in the order they
// were added), array (indexed from 1), text, exact decimal number, boolean, null, and empty (no
// value could be read, or an absent key). Containers are shared: a copy of a JsonValue names the
// same object or array.
#include <QHash>
#include <QString>
#include <QStringList>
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

class JsonValue {
public:
    enum class Kind { Empty, Null, Boolean, Number, Text, Object, Array };

    JsonValue() = default;
    static JsonValue null();
    static JsonValue boolean(bool b);
    static JsonValue number(const JsonNumber& n);
    static JsonValue text(const QString& s);
    static JsonValue object();
    static JsonValue array();

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isText() const { return kind_ == Kind::Text; }
    bool toBool() const { return bool_; }
    const JsonNumber& toNumber() const { return number_; }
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
    QStringList Keys() const;                      // in insertion order
    const std::vector<JsonEntry>& Entries() const;  // object entries in insertion order
    // Object: false (and nothing added) when the key is already there.
    bool Add(const QString& key, const JsonValue& value);
    // Array: appends.
    void Add(const JsonValue& value);

private:
    struct Container {
        std::vector<JsonEntry> entries;   // arrays keep empty keys
        // Objects past a few keys only: a hash for each of a reply's many small objects would cost
        // more than the reading itself.
        QHash<QString, int> index;
        // The entry of key, -1 when absent.
        int find(const QString& key) const;
    };
    Kind kind_ = Kind::Empty;
    bool bool_ = false;
    JsonNumber number_;
    QString text_;
    std::shared_ptr<Container> items_;
};
