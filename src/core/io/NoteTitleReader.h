#pragma once

#include "core/io/WikiLinks.h"

#include <QRegularExpression>
#include <QString>

// How a title of Markdown notes reads (an entry's title, a category heading, the collection title):
// the plain text of its inline Markdown. Emphasis of every form, code spans, links, images (their alt
// text), entities, backslash escapes and HTML tags are read as CommonMark reads them; bold that
// CommonMark leaves as written beside punctuation ("**熵（Entropy）**的定义") goes too. A wiki link
// ("[[负反馈]]", "[[页面|显示]]") reads as the text it shows, a trailing heading id ("{#free-energy}")
// and every backtick go. A title of nothing but an image without alt text is the image's address.
class NoteTitleReader {
public:
    NoteTitleReader();

    struct Title {
        QString text;     // trimmed of white space
        QString webLink;  // the first link target that is a web address; empty when none is
    };

    Title read(const QString& written) const;

private:
    const QRegularExpression m_headingID;
    const WikiLinks m_wikiLinks;
};
