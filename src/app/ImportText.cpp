#include "app/ImportText.h"

#include "core/io/LibraryImport.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QJsonValue>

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

bool beginsAsJson(QStringView trimmed)
{
    return trimmed.startsWith(u'{') || trimmed.startsWith(u'[');
}

// Text that is no JSON but was written as JSON: an object, or an array whose first value (past any
// nested brackets) begins as a JSON value or a comment would. "[toc]", "[[链接]]" and "[ ] 复习" begin
// otherwise.
bool writtenAsJson(QStringView trimmed)
{
    if (trimmed.startsWith(u'{'))
        return true;
    qsizetype i = 0;
    while (i < trimmed.size() && (trimmed[i] == u'[' || trimmed[i].isSpace()))
        ++i;
    if (i == trimmed.size())
        return true;
    const QChar first = trimmed[i];
    return first == u'{' || first == u'"' || first == u'\'' || first == u'-' || first == u'/' || first.isDigit();
}

std::optional<QJsonValue> jsonValue(QByteArrayView bytes)
{
    try {
        return LibraryJSON::parse(bytes);
    } catch (const DescribedError&) {
        return std::nullopt;
    }
}

// No value when Markdown finds no entry in the text.
std::optional<NoteReading> markdownEntries(const QString& text)
{
    try {
        return LibraryImport::readMarkdown(text);
    } catch (const DescribedError&) {
        return std::nullopt;
    }
}

ParsedImportText markdownNotes(NoteReading reading)
{
    if (!reading.batch)
        throw LibraryError::invalid(reading.refusalMessage(true));
    return {std::move(reading.batch), std::nullopt, reading.unreadNote()};
}

}

bool isJsonText(const QString& text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    return beginsAsJson(trimmed) && (jsonValue(trimmed.toUtf8()) || (!markdownEntries(text) && writtenAsJson(trimmed)));
}

ParsedImportText parseImportText(const QString& text)
{
    if (utf8Size(text) > importTextLimit)
        throw LibraryError::invalid(QStringLiteral("单次导入最多 64 MB，请拆分文件。"));

    const QStringView trimmed = QStringView(text).trimmed();
    if (!beginsAsJson(trimmed))
        return markdownNotes(LibraryImport::readMarkdown(text));

    const QByteArray bytes = trimmed.toUtf8();
    if (const std::optional<QJsonValue> value = jsonValue(bytes)) {
        try {
            return {std::nullopt, LibraryArchive::fromJson(*value), {}};
        } catch (const DescribedError&) {
            // Not a backup: read as notes, whose error is the one the user sees.
        }
        return {LibraryImport::decode(bytes), std::nullopt, {}};
    }
    if (std::optional<NoteReading> reading = markdownEntries(text))
        return markdownNotes(std::move(*reading));
    // Meant as JSON: the decoder refuses it with the JSON error; other text gets Markdown's.
    if (!writtenAsJson(trimmed))
        return markdownNotes(LibraryImport::readMarkdown(text));
    return {LibraryImport::decode(bytes), std::nullopt, {}};
}
