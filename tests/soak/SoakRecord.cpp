/*
 * Records what one soak process tried and turns those records into text and back. attempt runs a
 * body, classifies any exception into an Outcome and appends an Attempt; changes arrive separately
 * through changed. save writes all attempts and then all changes, one JSON object per line, and
 * load sorts lines back by their "kind" field. The outcome names serve both as the file form and
 * as the printed tally labels.
 */
#include "SoakRecord.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"

#include <QFile>

// Refused breaks out to the shared return below, so every path returns a name.
QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return QStringLiteral("done");
    case Outcome::Conflict:
        return QStringLiteral("conflict");
    case Outcome::Busy:
        return QStringLiteral("busy");
    case Outcome::Gone:
        return QStringLiteral("gone");
    case Outcome::Refused:
        break;
    }
    return QStringLiteral("refused");
}

// Tries the four named outcomes. Any other text, "refused" or an unknown word, gives Refused.
static Outcome outcomeFromName(const QString& name)
{
    for (Outcome outcome : {Outcome::Done, Outcome::Conflict, Outcome::Busy, Outcome::Gone}) {
        if (outcomeName(outcome) == name)
            return outcome;
    }
    return Outcome::Refused;
}

QJsonObject Change::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("kind"), QStringLiteral("change"));
    object.insert(QLatin1StringView("id"), id);
    object.insert(QLatin1StringView("revision"), revision);
    object.insert(QLatin1StringView("action"), action);
    object.insert(QLatin1StringView("actor"), actor);
    // The payload bytes are stored as UTF-8 text; fromJson turns them back with toUtf8.
    object.insert(QLatin1StringView("payload"), QString::fromUtf8(payload));
    return object;
}

Change Change::fromJson(const QJsonObject& object)
{
    Change change;
    change.id = object.value(QLatin1StringView("id")).toString();
    // toInteger keeps the revision as a 64-bit integer.
    change.revision = object.value(QLatin1StringView("revision")).toInteger();
    change.action = object.value(QLatin1StringView("action")).toString();
    change.actor = object.value(QLatin1StringView("actor")).toString();
    change.payload = object.value(QLatin1StringView("payload")).toString().toUtf8();
    return change;
}

QJsonObject Attempt::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("kind"), QStringLiteral("attempt"));
    object.insert(QLatin1StringView("process"), process);
    object.insert(QLatin1StringView("op"), op);
    object.insert(QLatin1StringView("outcome"), outcomeName(outcome));
    object.insert(QLatin1StringView("message"), message);
    return object;
}

Attempt Attempt::fromJson(const QJsonObject& object)
{
    Attempt attempt;
    attempt.process = object.value(QLatin1StringView("process")).toString();
    attempt.op = object.value(QLatin1StringView("op")).toString();
    attempt.outcome = outcomeFromName(object.value(QLatin1StringView("outcome")).toString());
    attempt.message = object.value(QLatin1StringView("message")).toString();
    return attempt;
}

// Rethrows the exception to match it by type. Only LibraryError can yield Conflict, Gone or Busy;
// every other exception is Refused, with its text kept in `message`.
Outcome classify(std::exception_ptr error, QString& message)
{
    try {
        std::rethrow_exception(error);
    } catch (const LibraryError& failure) {
        message = failure.description();
        switch (failure.kind()) {
        case LibraryError::Kind::Conflict:
            return Outcome::Conflict;
        case LibraryError::Kind::NotFound:
            return Outcome::Gone;
        // A database error counts as Busy only when its payload holds one of the two SQLite lock
        // messages; any other database error is a refusal.
        case LibraryError::Kind::Database:
            // SQLITE_BUSY and SQLITE_LOCKED, as SQLite words them.
            if (failure.payload().contains(QStringLiteral("database is locked"))
                || failure.payload().contains(QStringLiteral("database table is locked")))
                return Outcome::Busy;
            return Outcome::Refused;
        case LibraryError::Kind::Invalid:
            return Outcome::Refused;
        }
    } catch (const DescribedError& failure) {
        message = failure.description();
    } catch (const std::exception& failure) {
        message = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        message = QStringLiteral("unknown exception");
    }
    // Also reached by a LibraryError whose kind matches none of the cases above.
    return Outcome::Refused;
}

// The outcome starts as Done, so a body that returns normally is recorded as done. The attempt is
// appended in every case, and the outcome is returned so callers such as attemptExport can act on
// it.
Outcome SoakRecord::attempt(const QString& op, const std::function<void()>& body)
{
    Attempt attempt;
    attempt.process = m_process;
    attempt.op = op;
    try {
        body();
    } catch (...) {
        attempt.outcome = classify(std::current_exception(), attempt.message);
    }
    m_attempts.append(attempt);
    return attempt.outcome;
}

// Ops are sorted by name and outcomes by enum order. For example, three done reads and one busy
// read give {"read": {Done: 3, Busy: 1}}.
std::map<QString, std::map<Outcome, int>> SoakRecord::tally() const
{
    std::map<QString, std::map<Outcome, int>> counts;
    for (const Attempt& attempt : m_attempts)
        ++counts[attempt.op][attempt.outcome];
    return counts;
}

// Truncates any earlier file, then writes attempts before changes. The result is what flush
// reports.
bool SoakRecord::save(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const Attempt& attempt : m_attempts)
        file.write(LibraryJSON::bytes(attempt.toJson()) + '\n');
    for (const Change& change : m_changes)
        file.write(LibraryJSON::bytes(change.toJson()) + '\n');
    return file.flush();
}

bool SoakRecord::load(const QString& path, QList<Attempt>& attempts, QList<Change>& changes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        // Lines are trimmed, and blank ones are skipped.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject object = LibraryJSON::parse(line).toObject();
        // Any line whose kind is not "change" is read as an attempt.
        if (object.value(QLatin1StringView("kind")).toString() == u"change")
            changes.append(Change::fromJson(object));
        else
            attempts.append(Attempt::fromJson(object));
    }
    return true;
}
