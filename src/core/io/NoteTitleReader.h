#pragma once

#include <QRegularExpression>
#include <QString>

// How a title of Markdown notes reads (an entry's title, a category heading, the collection title):
// without the markup around it. A trailing heading id ("{#free-energy}") and empty anchor elements
// ("<a name=\"e\"></a>") go, a wiki link ("[[负反馈]]", "[[页面|显示]]") and a link ("[边际效用](…)")
// read as the text they show, and asterisks that wrap the whole title go ("**熵**", "***熵***").
// Asterisks inside it stay ("**A** 与 **B**"), and so do underscores ("__init__" is a name).
class NoteTitleReader {
public:
    NoteTitleReader();

    struct Title {
        QString text;     // trimmed of white space
        QString webLink;  // the first link target that is a web address; empty when none is
    };

    Title read(const QString& written) const;
    // `text` without asterisks (one to three) that wrap all of it; a text that starts or ends inside
    // them with white space, or holds another asterisk, stays as it is.
    static QString unwrapped(const QString& text);

private:
    const QRegularExpression m_headingID;
    const QRegularExpression m_emptyAnchor;
    const QRegularExpression m_wikiLink;
    const QRegularExpression m_link;
};
