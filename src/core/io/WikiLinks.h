#pragma once

#include <QRegularExpression>
#include <QString>

// Wiki links of Markdown notes: "[[负反馈]]" reads as 负反馈, "[[页面|显示]]" as 显示; an embed
// ("![[熵.png]]", "![[熵.png|300]]") is an image of its target, without alt text.
class WikiLinks {
public:
    WikiLinks();

    // `text` with every wiki link replaced by the text it shows, every embed by a Markdown image.
    QString shown(const QString& text) const;

private:
    const QRegularExpression m_link;
};
