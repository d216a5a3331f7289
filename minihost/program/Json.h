#pragma once
// Reading a scenario's JSON with one clear message for every way it can be wrong.

#include "mudbox/Math.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace minihost {

/// A scenario that cannot run. where is a JSON path ("steps[3].value", "objects[0]") or empty
/// for the file as a whole; what says what is wrong.
class ScenarioError : public std::runtime_error {
public:
    ScenarioError(QString where, QString what);
    QString where;
    QString what;
    /// "where: what", or what alone.
    QString Message() const;
};

/// "a string", "a number", ... for messages.
QString JsonTypeName(const QJsonValue& value);

/// Typed reads of the members of one JSON object. Every read throws ScenarioError naming the
/// member's path when the member is missing (where required) or has the wrong type or range.
class JsonObjectReader {
public:
    /// Throws when value is not an object.
    JsonObjectReader(const QJsonValue& value, QString path);

    const QJsonObject& Object() const { return m_object; }
    const QString& Path() const { return m_path; }
    /// The path of a member: "path.key".
    QString PathOf(const QString& key) const;
    bool Has(const QString& key) const { return m_object.contains(key); }

    /// Throws for the first member whose key is not listed.
    void AllowOnly(const QStringList& keys) const;
    /// The member; throws when missing.
    QJsonValue Required(const QString& key) const;

    QString String(const QString& key) const;
    bool Bool(const QString& key) const;
    bool Bool(const QString& key, bool fallback) const;
    /// A finite number within [min, max].
    double Number(const QString& key, double min, double max) const;
    double Number(const QString& key, double min, double max, double fallback) const;
    /// A whole number within [min, max].
    int Integer(const QString& key, int min, int max) const;
    /// A list of three numbers.
    mudbox::Vector Vector3(const QString& key) const;
    mudbox::Vector Vector3(const QString& key, const mudbox::Vector& fallback) const;
    /// A list of strings.
    QStringList Strings(const QString& key) const;

private:
    QJsonObject m_object;
    QString m_path;
};

/// The value as a string; throws naming path otherwise.
QString StringAt(const QJsonValue& value, const QString& path);
/// The value as a finite number within [min, max].
double NumberAt(const QJsonValue& value, const QString& path, double min, double max);
/// The value as a whole number within [min, max].
int IntegerAt(const QJsonValue& value, const QString& path, int min, int max);
/// The value as a list of three finite numbers.
mudbox::Vector Vector3At(const QJsonValue& value, const QString& path);
/// The value as a list; throws naming path otherwise.
QJsonArray ArrayAt(const QJsonValue& value, const QString& path);
/// A list of [x, y, z] points.
std::vector<mudbox::Vector> PointsAt(const QJsonValue& value, const QString& path);

/// Throws ScenarioError naming the object's path when an object in json gives one key twice:
/// JSON readers keep only one of the two without a word, so a scenario could silently run with
/// a value its writer did not mean. Only strings and brackets are followed, so text that is not
/// JSON at all passes unless it holds such a pair; the JSON reader refuses it afterwards.
void CheckNoDuplicateKeys(const QByteArray& json);

/// Quotes a text for a message: "text".
QString Quoted(const QString& text);

} // namespace minihost
