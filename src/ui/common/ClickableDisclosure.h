#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The header row of a disclosure: a chevron (pointing right while collapsed, down while expanded, in
// a 12-pixel column), 5 pixels, then the label widget the caller gives. The whole row is one button,
// so a click anywhere on it, also right of the label, toggles. Screen readers get the header's
// accessible name and the value "已展开" or "已收起"; the chevron is painted, not an accessible child.
class DisclosureHeader : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int chevronColumn = 12;
    static constexpr int spacing = 5;

    explicit DisclosureHeader(QWidget* parent = nullptr);

    // The label: any widget (a label, a row of labels); it takes no clicks of its own.
    void setLabel(QWidget* label);
    QWidget* label() const { return m_label; }

    // The accessible value for the current state.
    QString stateText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_label = nullptr;
};

// A disclosure group whose whole header row opens and closes it. The content sits under the header,
// indented by 17 pixels (the chevron column and the spacing); while collapsed it is hidden, and a
// content given as a factory is not built before the group is first expanded.
//
// The expanded state belongs to the caller: `setExpanded()` sets it without a signal,
// `expandedChanged` reports the user's clicks.
class ClickableDisclosure : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentIndent = DisclosureHeader::chevronColumn + DisclosureHeader::spacing;

    explicit ClickableDisclosure(QWidget* parent = nullptr);

    DisclosureHeader* header() const { return m_header; }
    // The header's label widget (taken over).
    void setLabel(QWidget* label);
    // The content (taken over), shown only while expanded.
    void setContent(QWidget* content);
    // The content, built on first expansion.
    void setContentFactory(std::function<QWidget*()> factory);
    QWidget* content() const { return m_content; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    // After a click on the header flipped the state.
    void expandedChanged(bool expanded);

private:
    void showContent();

    DisclosureHeader* m_header;
    QVBoxLayout* m_layout;
    QWidget* m_contentHolder;
    QWidget* m_content = nullptr;
    std::function<QWidget*()> m_factory;
    bool m_expanded = false;
};
