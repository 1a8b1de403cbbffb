#pragma once

#include <QWidget>

// A small caption: a symbol, then the title, in 13-pixel semibold `secondary`. A heading for screen
// readers.
class SectionTitle : public QWidget {
    Q_OBJECT

public:
    SectionTitle(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_symbol;
};
