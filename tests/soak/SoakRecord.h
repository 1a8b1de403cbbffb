#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <map>

// What one soak process tried and what the library reported back. Both processes keep one; the agent
// stand-in writes its own to a file that the desktop process reads at the end.

enum class Outcome { Done, Conflict, Busy, Gone, Refused };

QString outcomeName(Outcome outcome);

// A change that the library reported as done: the history must hold exactly this row.
struct Change {
    QString id;
    qint64 revision = 0;
    QString action;
    QString actor;
    // The stored form of the entry as reported; empty when the caller does not see it (batch imports).
    QByteArray payload;

    QJsonObject toJson() const;
    static Change fromJson(const QJsonObject& object);
};

// One try of an operation and how it ended.
struct Attempt {
    QString process;
    QString op;
    Outcome outcome = Outcome::Done;
    QString message;

    QJsonObject toJson() const;
    static Attempt fromJson(const QJsonObject& object);
};

// The outcome of an exception thrown by the library: a conflict, a busy or locked database, a
// missing entry, or anything else (a refusal the soak never expects).
Outcome classify(std::exception_ptr error, QString& message);

class SoakRecord {
public:
    explicit SoakRecord(QString process) : m_process(std::move(process)) {}

    // Runs `body`; records its outcome under `op`. `body` reports its own changes through `changed`.
    Outcome attempt(const QString& op, const std::function<void()>& body);
    void changed(Change change) { m_changes.append(std::move(change)); }

    const QList<Attempt>& attempts() const { return m_attempts; }
    const QList<Change>& changes() const { return m_changes; }

    // Counts by op and outcome.
    std::map<QString, std::map<Outcome, int>> tally() const;

    // One JSON object per line.
    bool save(const QString& path) const;
    static bool load(const QString& path, QList<Attempt>& attempts, QList<Change>& changes);

private:
    QString m_process;
    QList<Attempt> m_attempts;
    QList<Change> m_changes;
};
