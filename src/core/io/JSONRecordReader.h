#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Cuts complete JSON values out of a file, one at a time, holding one chunk of the file and the
// bytes of the value being cut. Only bracket balance and string boundaries are checked; the
// syntax of a value is left to whatever decodes it. White space here is exactly space, tab, line
// feed and carriage return.
//
// Owns the file descriptor and closes it once, when destroyed. One reader belongs to one thread.
class JSONRecordReader {
public:
    static constexpr qsizetype defaultChunkSize = 65536;
    static constexpr int maximumNesting = 128;

    // `path` only names the file in read errors. A chunk size below 1 reads single bytes.
    JSONRecordReader(int fd, QString path, qsizetype chunkSize = defaultChunkSize);
    ~JSONRecordReader();
    JSONRecordReader(const JSONRecordReader&) = delete;
    JSONRecordReader& operator=(const JSONRecordReader&) = delete;

    // Skips white space; the next byte without consuming it, or no value at the end of the file.
    std::optional<char> peek();
    // The next byte without consuming it (white space included), or no value at the end of the file.
    std::optional<char> byte();
    // Consumes the byte that `byte()` or `peek()` returned.
    void consume();
    // The exact bytes of the next complete JSON value, without surrounding white space. A value of
    // more than `limit` bytes throws "备份中的单条记录过大。"; a value cut off by the end of the
    // file, unbalanced brackets or nesting deeper than 128 levels throw "备份 JSON 不完整或格式无效。".
    // Read errors throw `FileSystemError`.
    QByteArray value(qsizetype limit);

    static bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

private:
    // Makes sure an unread byte is buffered; false at the end of the file.
    bool fill();

    int m_fd;
    QString m_path;
    qsizetype m_chunkSize;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
};
