#pragma once

#include "core/model/EntryKind.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

// One option of the kind picker: its text on the track, filled with `accent` while chosen.
class KindSegment : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int fontSize = 13;
    static constexpr int horizontalPadding = 12;
    static constexpr int segmentHeight = 26;

    KindSegment(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "词条形式": the entry's kind as a segmented control, "单个概念" or "对比学习单元", with its label
// before it. Arrow keys move between the options of a focused control, Space chooses.
class KindPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int labelSpacing = 8;
    static constexpr int trackRadius = 6;

    explicit KindPicker(EntryKind kind, QWidget* parent = nullptr);

    EntryKind kind() const { return m_kind; }
    // The option's text: "单个概念" or "对比学习单元".
    static QString label(EntryKind kind);
    KindSegment* segment(EntryKind kind) const;

Q_SIGNALS:
    // The user chose another kind.
    void kindEdited(EntryKind kind);

private:
    EntryKind m_kind;
    QList<KindSegment*> m_segments;  // in the order of the kinds
};
