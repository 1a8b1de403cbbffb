#include "app/ImportText.h"

#include "core/io/LibraryImport.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QJsonDocument>
#include <QJsonParseError>

qint64 utf8Size(QStringView text)
{
    qint64 size = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate: the encoder writes "?".
            size += 1;
        } else {
            size += 3;
        }
    }
    return size;
}

namespace {

bool isJsonWhiteSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

}

bool isJsonText(QStringView text)
{
    text = text.trimmed();
    if (!text.startsWith(u'{') && !text.startsWith(u'['))
        return false;
    qsizetype next = 1;
    while (next < text.size() && isJsonWhiteSpace(text.at(next)))
        ++next;
    if (next < text.size() && text.at(next) == (text.front() == u'{' ? u'"' : u'{'))
        return true;
    // Anything else that parses: "[]", "[1]", "{}". Markdown fails at once, at its first word.
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

ParsedImportText parseImportText(const QString& text)
{
    if (utf8Size(text) > importTextLimit)
        throw LibraryError::invalid(QStringLiteral("单次导入最多 64 MB，请拆分文件。"));

    if (isJsonText(text)) {
        const QStringView trimmed = QStringView(text).trimmed();
        const QByteArray bytes = trimmed.toUtf8();
        try {
            return {std::nullopt, LibraryArchive::fromJson(LibraryJSON::parse(bytes)), {}};
        } catch (const DescribedError&) {
            // Not a backup: read as notes, whose error is the one the user sees.
        }
        return {LibraryImport::decode(bytes), std::nullopt, {}};
    }
    NoteReading reading = LibraryImport::readMarkdown(text);
    if (!reading.batch)
        throw LibraryError::invalid(reading.refusalMessage(true));
    return {std::move(reading.batch), std::nullopt, reading.unreadNote()};
}
