/*
 * Builds the user-facing texts of the core's errors and passes them to std::exception as UTF-8.
 */
#include "core/support/DescribedError.h"

#include <cstring>

const char* DescribedError::what() const noexcept
{
    // The text is rebuilt into a member on each call, so the pointer stays valid until the next
    // call or until the error is destroyed.
    m_what = description().toUtf8();
    return m_what.constData();
}

FileSystemError::FileSystemError(int code, QString path, QString operation)
    : m_code(code), m_path(std::move(path)), m_operation(std::move(operation))
{
}

QString FileSystemError::description() const
{
    return m_operation + QStringLiteral("“") + m_path + QStringLiteral("”失败：")
        + QString::fromLocal8Bit(std::strerror(m_code));
}

DecodingError::DecodingError(QString detail) : m_detail(std::move(detail)) {}

QString DecodingError::description() const
{
    return QStringLiteral("数据无法读取：") + m_detail;
}
