#pragma once

#include "core/model/Entry.h"

#include <QWidget>

#include <optional>

class QLabel;

// A reading-side pane standing in for a view that is not placed yet: a caption, and for an entry its
// title and explanation, on paper.
class StandInPane : public QWidget {
    Q_OBJECT

public:
    explicit StandInPane(const QString& caption, QWidget* parent = nullptr);

    // Shows `entry` (title and explanation) under the caption.
    void setEntry(const Entry& entry);
    const std::optional<Entry>& entry() const { return m_entry; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Entry> m_entry;
    QLabel* m_title;
    QLabel* m_summary;
};
