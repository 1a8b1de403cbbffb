/*
 * Tagged value for one statement parameter: each factory sets the type and fills only the matching
 * field, leaving the others at their empty or zero defaults, so a reader checks type() before
 * choosing utf8(), intValue() or doubleValue().
 */
#pragma once

#include <QByteArray>
#include <QString>

// The value of one statement parameter: text, a 64-bit integer, a double or NULL.
class SQLValue {
public:
    enum class Type { Text, Int, Double, Null };

    // Text is held as UTF-8 bytes; the QByteArray overload takes its bytes as given.
    static SQLValue text(const QString& value) { return SQLValue(Type::Text, value.toUtf8()); }
    static SQLValue text(QByteArray utf8) { return SQLValue(Type::Text, std::move(utf8)); }
    static SQLValue integer(qint64 value)
    {
        SQLValue v(Type::Int, {});
        v.m_int = value;
        return v;
    }
    static SQLValue real(double value)
    {
        SQLValue v(Type::Double, {});
        v.m_double = value;
        return v;
    }
    static SQLValue null() { return SQLValue(Type::Null, {}); }

    Type type() const { return m_type; }
    const QByteArray& utf8() const { return m_text; }
    qint64 intValue() const { return m_int; }
    double doubleValue() const { return m_double; }

private:
    SQLValue(Type type, QByteArray text) : m_type(type), m_text(std::move(text)) {}

    Type m_type;
    QByteArray m_text;
    qint64 m_int = 0;
    double m_double = 0;
};
