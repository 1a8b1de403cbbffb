#pragma once

#include "core/support/DescribedError.h"

#include <QString>

// The one error with which the library core refuses input and reports its own failures.
class LibraryError : public DescribedError {
public:
    enum class Kind { Invalid, Database, NotFound, Conflict };

    static LibraryError invalid(QString message) { return {Kind::Invalid, std::move(message)}; }
    static LibraryError database(QString message) { return {Kind::Database, std::move(message)}; }
    static LibraryError notFound(QString id) { return {Kind::NotFound, std::move(id)}; }
    static LibraryError conflict() { return {Kind::Conflict, {}}; }

    Kind kind() const { return m_kind; }
    // The message of `invalid` and `database`, the id of `notFound`, empty for `conflict`.
    QString payload() const { return m_payload; }

    QString description() const override;

private:
    LibraryError(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    QString m_payload;
};
