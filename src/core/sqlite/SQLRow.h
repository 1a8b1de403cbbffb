#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One result row: column name to the column's value as SQLite's text. A NULL column has no key;
// where two columns share a name, the later one stands.
class SQLRow {
public:
    void append(QByteArray name, QByteArray value) { m_columns.append({std::move(name), std::move(value)}); }

    bool contains(QByteArrayView name) const { return find(name) != nullptr; }
    // The value as UTF-8 bytes exactly as SQLite gave them (up to the first NUL byte).
    std::optional<QByteArray> bytes(QByteArrayView name) const
    {
        const QByteArray* value = find(name);
        return value ? std::optional<QByteArray>(*value) : std::nullopt;
    }
    // The value as text (invalid UTF-8 sequences become U+FFFD), or no value for NULL.
    std::optional<QString> value(QByteArrayView name) const
    {
        const QByteArray* value = find(name);
        return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
    }
    // The value as text, empty for NULL.
    QString text(QByteArrayView name) const
    {
        const QByteArray* value = find(name);
        return value ? QString::fromUtf8(*value) : QString();
    }
    qsizetype size() const { return m_columns.size(); }
    bool isEmpty() const { return m_columns.isEmpty(); }
    const QByteArray& firstValue() const { return m_columns.first().second; }

private:
    const QByteArray* find(QByteArrayView name) const
    {
        for (qsizetype i = m_columns.size() - 1; i >= 0; --i) {
            if (m_columns.at(i).first == name)
                return &m_columns.at(i).second;
        }
        return nullptr;
    }

    QList<std::pair<QByteArray, QByteArray>> m_columns;
};
