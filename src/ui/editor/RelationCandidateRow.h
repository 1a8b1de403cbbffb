#pragma once

#include <QAbstractButton>
#include <QString>

class TextBlock;

// A search result of the relation picker that can be added: the "plus.circle" symbol and the entry's
// title in 12-pixel `accent` text, no bezel. As wide as its content; a long title wraps. The title is
// data and shown as it is.
class RelationCandidateRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int fontSize = 12;
    static constexpr int symbolSpacing = 6;

    RelationCandidateRow(const QString& id, const QString& title, QWidget* parent = nullptr);

    QString id() const { return m_id; }
    QString title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int titleWidth(int rowWidth) const;

    QString m_id;
    QString m_title;
    int m_naturalTitleWidth = 0;
    TextBlock* m_text;
};
