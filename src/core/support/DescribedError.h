#pragma once

#include <QString>

#include <exception>

// Base of every error the library core throws. `description()` is the text shown to the user.
class DescribedError : public std::exception {
public:
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// A file or folder operation failed. Carries the system's error number and the path involved.
class FileSystemError : public DescribedError {
public:
    FileSystemError(int code, QString path, QString operation);

    int code() const { return m_code; }
    QString path() const { return m_path; }
    QString description() const override;

private:
    int m_code;
    QString m_path;
    QString m_operation;
};

// JSON that does not decode as the expected record: bad syntax, a missing or null required member,
// a member of the wrong type, an unreadable date or an unknown enumeration text.
class DecodingError : public DescribedError {
public:
    explicit DecodingError(QString detail);

    QString detail() const { return m_detail; }
    QString description() const override;

private:
    QString m_detail;
};
