/*
 * Turns scenario JSON into typed values, throwing ScenarioError with a path such as
 * "steps[3].value" whenever a value is missing, of the wrong type or out of range. The free *At
 * functions each check one value at a path they are given. JsonObjectReader holds one object and
 * its path: it finds a member with Required and hands that member and PathOf(key) to those
 * functions. The fallback overloads read only when Has(key) is true. CheckNoDuplicateKeys walks
 * the raw bytes instead of a parsed value, because a parsed object keeps only one of a repeated
 * key.
 */
#include "Json.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace minihost {

// The runtime_error text is built the same way as Message(), so code that catches std::exception
// still sees the path.
ScenarioError::ScenarioError(QString w, QString message)
    : std::runtime_error((w.isEmpty() ? message : w + QStringLiteral(": ") + message).toStdString()),
      where(std::move(w)), what(std::move(message))
{
}

QString ScenarioError::Message() const
{
    return where.isEmpty() ? what : where + QStringLiteral(": ") + what;
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString JsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true/false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

namespace {

// Being [[noreturn]], it can stand alone as an if-body, and the caller needs no return after it.
[[noreturn]] void WrongType(const QJsonValue& value, const QString& path, const QString& expected)
{
    throw ScenarioError(path, QStringLiteral("expected %1, found %2").arg(expected, JsonTypeName(value)));
}

// Ten significant digits keep messages short: 0.1 prints as "0.1" and 1e20 as "1e+20".
QString FormatNumber(double v) { return QString::number(v, 'g', 10); }

} // namespace

QString StringAt(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        WrongType(value, path, QStringLiteral("a string"));
    return value.toString();
}

double NumberAt(const QJsonValue& value, const QString& path, double min, double max)
{
    if (!value.isDouble())
        WrongType(value, path, QStringLiteral("a number"));
    const double v = value.toDouble();
    // The isfinite test is needed for NaN, which would pass both comparisons because every
    // comparison with NaN is false.
    if (!std::isfinite(v) || v < min || v > max)
        throw ScenarioError(path, QStringLiteral("%1 is out of the range %2 to %3")
                                      .arg(FormatNumber(v), FormatNumber(min), FormatNumber(max)));
    return v;
}

int IntegerAt(const QJsonValue& value, const QString& path, int min, int max)
{
    if (!value.isDouble())
        WrongType(value, path, QStringLiteral("a whole number"));
    const double v = value.toDouble();
    // The whole-number test comes before the range test, so 2.5 in 0..10 is reported as not whole.
    // Passing both tests means the cast below is exact; -0.5 fails, since its floor is -1.
    if (std::floor(v) != v)
        throw ScenarioError(path, QStringLiteral("%1 is not a whole number").arg(FormatNumber(v)));
    if (v < min || v > max)
        throw ScenarioError(
            path, QStringLiteral("%1 is out of the range %2 to %3").arg(FormatNumber(v)).arg(min).arg(max));
    return static_cast<int>(v);
}

QJsonArray ArrayAt(const QJsonValue& value, const QString& path)
{
    if (!value.isArray())
        WrongType(value, path, QStringLiteral("a list"));
    return value.toArray();
}

mudbox::Vector Vector3At(const QJsonValue& value, const QString& path)
{
    // A list of the wrong length is reported as a type error for the whole list rather than for
    // one element.
    if (!value.isArray() || value.toArray().size() != 3)
        WrongType(value, path, QStringLiteral("a list of 3 numbers"));
    const QJsonArray a = value.toArray();
    // The bounds are ±float max, so the cast to float cannot overflow to infinity. Elements are
    // reported as "path[i]", for example "pos[2]".
    const double big = std::numeric_limits<float>::max();
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = static_cast<float>(NumberAt(a[i], QStringLiteral("%1[%2]").arg(path).arg(i), -big, big));
    return {c[0], c[1], c[2]};
}

std::vector<mudbox::Vector> PointsAt(const QJsonValue& value, const QString& path)
{
    const QJsonArray a = ArrayAt(value, path);
    std::vector<mudbox::Vector> points;
    // Points keep their order, and an empty list gives no points. The first bad element throws
    // with its own index.
    for (int i = 0; i < a.size(); ++i)
        points.push_back(Vector3At(a[i], QStringLiteral("%1[%2]").arg(path).arg(i)));
    return points;
}

JsonObjectReader::JsonObjectReader(const QJsonValue& value, QString path) : m_path(std::move(path))
{
    if (!value.isObject())
        WrongType(value, m_path, QStringLiteral("an object"));
    m_object = value.toObject();
}

QString JsonObjectReader::PathOf(const QString& key) const
{
    // At the top level the path is empty, so the key stands alone ("steps", not ".steps"). With
    // the path "objects[0]" and the key "size" the result is "objects[0].size".
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

void JsonObjectReader::AllowOnly(const QStringList& keys) const
{
    // Only the first unknown key in QJsonObject's key order is reported.
    for (auto it = m_object.begin(); it != m_object.end(); ++it)
        if (!keys.contains(it.key()))
            throw ScenarioError(m_path, QStringLiteral("unknown key %1 (known here: %2)")
                                            .arg(Quoted(it.key()), keys.join(QStringLiteral(", "))));
}

QJsonValue JsonObjectReader::Required(const QString& key) const
{
    if (!m_object.contains(key))
        throw ScenarioError(m_path, QStringLiteral("missing key %1").arg(Quoted(key)));
    return m_object.value(key);
}

QString JsonObjectReader::String(const QString& key) const { return StringAt(Required(key), PathOf(key)); }

bool JsonObjectReader::Bool(const QString& key) const
{
    const QJsonValue v = Required(key);
    if (!v.isBool())
        WrongType(v, PathOf(key), QStringLiteral("true or false"));
    return v.toBool();
}

bool JsonObjectReader::Bool(const QString& key, bool fallback) const
{
    // Only absence gives the fallback; a member that is present but of the wrong type still
    // throws.
    return Has(key) ? Bool(key) : fallback;
}

double JsonObjectReader::Number(const QString& key, double min, double max) const
{
    return NumberAt(Required(key), PathOf(key), min, max);
}

double JsonObjectReader::Number(const QString& key, double min, double max, double fallback) const
{
    return Has(key) ? Number(key, min, max) : fallback;
}

int JsonObjectReader::Integer(const QString& key, int min, int max) const
{
    return IntegerAt(Required(key), PathOf(key), min, max);
}

mudbox::Vector JsonObjectReader::Vector3(const QString& key) const
{
    return Vector3At(Required(key), PathOf(key));
}

mudbox::Vector JsonObjectReader::Vector3(const QString& key, const mudbox::Vector& fallback) const
{
    return Has(key) ? Vector3(key) : fallback;
}

QStringList JsonObjectReader::Strings(const QString& key) const
{
    const QJsonArray a = ArrayAt(Required(key), PathOf(key));
    QStringList list;
    for (int i = 0; i < a.size(); ++i)
        list << StringAt(a[i], QStringLiteral("%1[%2]").arg(PathOf(key)).arg(i));
    return list;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// The JSON string starting at the quote at *at, escapes decoded so that keys spelt with
/// different escapes compare equal; *at is moved past its closing quote (or to the end).
QString ReadString(const QByteArray& text, int* at)
{
    QString decoded;
    // run marks the start of plain bytes not yet copied. Those bytes are decoded as UTF-8 in one
    // piece, at each escape or at the end, so no multibyte character is split.
    int i = *at + 1, run = i;
    while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        decoded += QString::fromUtf8(text.constData() + run, i - run);
        const char e = i + 1 < text.size() ? text[i + 1] : '\\';
        i += 2;
        switch (e) {
        case 'u':
            decoded += QChar(ushort(text.mid(i, 4).toUInt(nullptr, 16)));
            i = std::min(i + 4, int(text.size()));
            break;
        case 'n':
            decoded += QLatin1Char('\n');
            break;
        case 't':
            decoded += QLatin1Char('\t');
            break;
        case 'r':
            decoded += QLatin1Char('\r');
            break;
        case 'b':
            decoded += QLatin1Char('\b');
            break;
        case 'f':
            decoded += QLatin1Char('\f');
            break;
        default: // '"', '\\' and '/' stand for themselves
            decoded += QLatin1Char(e);
        }
        run = i = std::min(i, int(text.size()));
    }
    decoded += QString::fromUtf8(text.constData() + run, i - run);
    *at = i + 1;
    return decoded;
}

} // namespace

void CheckNoDuplicateKeys(const QByteArray& json)
{
    // One level for each object or list the walk is in, without recursion, so that no nesting
    // depth can exhaust the stack.
    struct Level {
        bool object;
        QSet<QString> keys;
        QString key; // of the member being read
        int index;   // of the item being read
    };
    std::vector<Level> levels;
    // Only brackets, commas and strings matter to the walk; every other byte is stepped over.
    for (int at = json.startsWith("\xEF\xBB\xBF") ? 3 : 0; at < json.size();) {
        const char c = json[at];
        if (c == '{' || c == '[') {
            // A new level starts with no keys and item 0. So in [1, {...}] the object is item 1
            // once the comma has been counted.
            levels.push_back({c == '{', {}, {}, 0});
            ++at;
        } else if (c == '}' || c == ']') {
            // Unmatched closers are ignored, so text that is not JSON does not throw here.
            if (!levels.empty())
                levels.pop_back();
            ++at;
        } else if (c == ',') {
            if (!levels.empty())
                ++levels.back().index;
            ++at;
        } else if (c == '"') {
            const QString text = ReadString(json, &at);
            int next = at;
            while (next < json.size() && IsSpace(json[next]))
                ++next;
            // A string is a key only inside an object and only when its next non-space byte is a
            // colon. Values and list items are passed over.
            if (levels.empty() || !levels.back().object || next >= json.size() || json[next] != ':')
                continue; // a value, not a key
            Level& level = levels.back();
            if (level.keys.contains(text)) {
                QString path;
                // The path is built from every level but the innermost, using each object's
                // current key and each list's current index. For {"steps":[{},{"a":1,"a":2}]} it
                // gives "steps[1]".
                for (std::size_t i = 0; i + 1 < levels.size(); ++i)
                    path += levels[i].object
                                ? (path.isEmpty() ? QString() : QStringLiteral(".")) + levels[i].key
                                : QStringLiteral("[%1]").arg(levels[i].index);
                throw ScenarioError(path, QStringLiteral("duplicate key %1").arg(Quoted(text)));
            }
            // Keys are kept per level, so the same key in sibling or nested objects is allowed.
            level.keys.insert(text);
            // The latest key is remembered so that a path built deeper down names this member.
            level.key = text;
        } else {
            ++at;
        }
    }
}

} // namespace minihost
