#include "customer/json_value.h"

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

JsonValue JsonValue::null()
{
    JsonValue v;
    v.kind_ = Kind::Null;
    return v;
}

JsonValue JsonValue::boolean(bool b)
{
    JsonValue v;
    v.kind_ = Kind::Boolean;
    v.bool_ = b;
    return v;
}

JsonValue JsonValue::number(const JsonNumber& n)
{
    JsonValue v;
    v.kind_ = Kind::Number;
    v.number_ = n;
    return v;
}

JsonValue JsonValue::text(const QString& s)
{
    JsonValue v;
    v.kind_ = Kind::Text;
    v.text_ = s;
    return v;
}

JsonValue JsonValue::object()
{
    JsonValue v;
    v.kind_ = Kind::Object;
    v.items_ = std::make_shared<Container>();
    return v;
}

JsonValue JsonValue::array()
{
    JsonValue v;
    v.kind_ = Kind::Array;
    v.items_ = std::make_shared<Container>();
    return v;
}

std::optional<QString> JsonValue::scalarText() const
{
    switch (kind_) {
    case Kind::Text: return text_;
    case Kind::Number: return number_.text();
    case Kind::Boolean: return bool_ ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Null:
    case Kind::Empty: return QString();
    case Kind::Object:
    case Kind::Array: break;
    }
    return std::nullopt;
}

int JsonValue::Count() const
{
    return items_ ? int(items_->entries.size()) : 0;
}

namespace {

// Up to this many keys an object is searched from its first entry.
constexpr std::size_t kJsonIndexFrom = 16;

} // namespace

int JsonValue::Container::find(const QString& key) const
{
    if (entries.size() <= kJsonIndexFrom) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == key)
                return int(i);
        return -1;
    }
    return index.value(key, -1);
}

JsonValue JsonValue::Item(const QString& key) const
{
    if (kind_ != Kind::Object)
        return {};
    const int i = items_->find(key);
    return i < 0 ? JsonValue() : items_->entries[size_t(i)].second;
}

JsonValue JsonValue::Item(int i) const
{
    if (kind_ != Kind::Array || i < 1 || i > Count())
        return {};
    return items_->entries[size_t(i - 1)].second;
}

bool JsonValue::Exists(const QString& key) const
{
    return kind_ == Kind::Object && items_->find(key) >= 0;
}

QStringList JsonValue::Keys() const
{
    QStringList keys;
    if (kind_ == Kind::Object)
        for (const JsonEntry& e : items_->entries)
            keys << e.first;
    return keys;
}

const std::vector<JsonEntry>& JsonValue::Entries() const
{
    static const std::vector<JsonEntry> none;
    return items_ ? items_->entries : none;
}

bool JsonValue::Add(const QString& key, const JsonValue& value)
{
    if (kind_ != Kind::Object || items_->find(key) >= 0)
        return false;
    Container& c = *items_;
    c.entries.emplace_back(key, value);
    if (c.entries.size() == kJsonIndexFrom + 1) {
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            c.index.insert(c.entries[i].first, int(i));
    } else if (c.entries.size() > kJsonIndexFrom) {
        c.index.insert(key, int(c.entries.size() - 1));
    }
    return true;
}

void JsonValue::Add(const JsonValue& value)
{
    if (kind_ == Kind::Array)
        items_->entries.emplace_back(QString(), value);
}
