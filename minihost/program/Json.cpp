#include "Json.h"

#include <cmath>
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

} // namespace minihost
