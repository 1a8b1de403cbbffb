#pragma once

#include <QChar>
#include <QString>

// Tracks fenced code blocks of Markdown notes line by line: an opening fence of three or more backticks
// or tildes, indented by at most three spaces, and a closing fence of the same character, at least as
// long, with nothing but white space after it. A fence left open runs to the end of the text.
class CodeFence {
public:
    enum class Line {
        Text,   // outside any code block
        Fence,  // opens or closes a code block
        Code,   // inside a code block
    };

    // What `line`, the next line of the text, is.
    Line take(const QString& line);

private:
    QChar m_marker;
    qsizetype m_length = 0;
};
