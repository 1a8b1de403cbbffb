#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

// A chip's remove button: the "xmark" symbol in `accent`, tooltip "移除关联".
class RelationRemoveButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit RelationRemoveButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A chosen relation of the entry editor: the related entry's title on one line (elided at its end
// when the chip is narrower than the title) and a remove button, in 11-pixel `accent` text on
// `selection` in a rounded rectangle. The title is data and shown as it is.
class RelationChip : public QWidget {
    Q_OBJECT

public:
    static constexpr int fontSize = 11;
    static constexpr int padding = 8;
    static constexpr int spacing = 8;
    static constexpr int cornerRadius = 6;

    RelationChip(const QString& id, const QString& title, QWidget* parent = nullptr);

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    // The title as drawn at the chip's current width.
    QString shownTitle() const;
    bool isTitleElided() const { return shownTitle() != oneLine(); }
    RelationRemoveButton* removeButton() const { return m_remove; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void removeRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString oneLine() const;
    QRect titleRect() const;

    QString m_id;
    QString m_title;
    RelationRemoveButton* m_remove;
};
