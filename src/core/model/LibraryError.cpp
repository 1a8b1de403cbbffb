/*
 * Turns a library error into the message shown to the user. Invalid and database errors give their
 * message unchanged, not-found errors put a fixed prefix before the id, and a conflict has its own
 * fixed text.
 */
#include "core/model/LibraryError.h"

QString LibraryError::description() const
{
    switch (m_kind) {
    case Kind::Invalid:
    case Kind::Database:
        return m_payload;
    case Kind::NotFound:
        return QStringLiteral("找不到词条：") + m_payload;
    case Kind::Conflict:
        return QStringLiteral("词条已在其他窗口或 Agent 中被修改。请刷新后重试，避免覆盖新内容。");
    }
    return m_payload;
}
