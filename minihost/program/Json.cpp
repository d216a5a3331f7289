#include "Json.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace minihost {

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

[[noreturn]] void WrongType(const QJsonValue& value, const QString& path, const QString& expected)
{
    throw ScenarioError(path, QStringLiteral("expected %1, found %2").arg(expected, JsonTypeName(value)));
}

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
    if (!value.isArray() || value.toArray().size() != 3)
        WrongType(value, path, QStringLiteral("a list of 3 numbers"));
    const QJsonArray a = value.toArray();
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
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

void JsonObjectReader::AllowOnly(const QStringList& keys) const
{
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

/// Walks JSON text that has already been parsed, so only the keys of each object need reading;
/// the values themselves are skipped.
class DuplicateKeyFinder {
public:
    explicit DuplicateKeyFinder(const QByteArray& text) : m_text(text)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
    }

    void Value(const QString& path)
    {
        SkipSpace();
        if (m_at >= m_text.size())
            return;
        const char c = m_text[m_at];
        if (c == '{')
            Object(path);
        else if (c == '[')
            Array(path);
        else if (c == '"')
            String();
        else
            for (++m_at; m_at < m_text.size() && !IsOneOf(m_text[m_at], ",]} \t\r\n");)
                ++m_at;
    }

private:
    void Object(const QString& path)
    {
        ++m_at;
        QSet<QString> keys;
        for (SkipSpace(); m_at < m_text.size() && m_text[m_at] != '}'; SkipSpace()) {
            if (m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            const QString key = String();
            if (keys.contains(key))
                throw ScenarioError(path, QStringLiteral("duplicate key %1").arg(Quoted(key)));
            keys.insert(key);
            SkipSpace();
            ++m_at; // the colon
            Value(path.isEmpty() ? key : path + QLatin1Char('.') + key);
        }
        ++m_at;
    }

    void Array(const QString& path)
    {
        ++m_at;
        int index = 0;
        for (SkipSpace(); m_at < m_text.size() && m_text[m_at] != ']'; SkipSpace()) {
            if (m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            Value(QStringLiteral("%1[%2]").arg(path).arg(index++));
        }
        ++m_at;
    }

    /// The string starting at the current quote, escapes decoded, so that keys spelt with
    /// different escapes compare equal.
    QString String()
    {
        QString text;
        int run = ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            if (m_text[m_at] != '\\') {
                ++m_at;
                continue;
            }
            text += QString::fromUtf8(m_text.constData() + run, m_at - run);
            const char e = m_at + 1 < m_text.size() ? m_text[m_at + 1] : '\\';
            m_at += 2;
            switch (e) {
            case 'u':
                text += QChar(ushort(m_text.mid(m_at, 4).toUInt(nullptr, 16)));
                m_at += 4;
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            default: // '"', '\\' and '/' stand for themselves
                text += QLatin1Char(e);
            }
            run = m_at;
        }
        text += QString::fromUtf8(m_text.constData() + run, std::min(m_at, int(m_text.size())) - run);
        ++m_at;
        return text;
    }

    void SkipSpace()
    {
        while (m_at < m_text.size() && IsOneOf(m_text[m_at], " \t\r\n"))
            ++m_at;
    }

    static bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c); }

    const QByteArray& m_text;
    int m_at = 0;
};

} // namespace

void CheckNoDuplicateKeys(const QByteArray& json) { DuplicateKeyFinder(json).Value(QString()); }

} // namespace minihost
