#pragma once

#include <QRegularExpression>
#include <QString>

// Wiki links of Markdown notes: "[[负反馈]]" reads as 负反馈, "[[页面|显示]]" as 显示.
class WikiLinks {
public:
    WikiLinks();

    // `text` with every wiki link replaced by the text it shows.
    QString shown(const QString& text) const;

private:
    const QRegularExpression m_link;
};
