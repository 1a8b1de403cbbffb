#pragma once

#include "core/model/ReadingCollection.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QHBoxLayout;

// One bar of the path strip: a 5-pixel rounded bar centred in a 17-pixel-high button, in the accent
// colour while its entry is the selection and in the rule colour otherwise.
class PathBar : public QAbstractButton {
    Q_OBJECT

public:
    explicit PathBar(QWidget* parent = nullptr);

    qsizetype position() const { return m_position; }
    QString entryID() const { return m_entryID; }
    bool isCurrent() const { return m_current; }
    void setPlace(qsizetype position, const QString& entryID, bool current);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qsizetype m_position = -1;
    QString m_entryID;
    bool m_current = false;
};

// The path through a reading collection around the selected entry: at most 24 bars sharing the width,
// 3 pixels apart, one per position (`pathWindow`). A bar selects its entry.
class PathStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 17;

    explicit PathStrip(QWidget* parent = nullptr);

    // Shows the collection's window around `current` (its index of the selected entry);
    // `selectedID` marks a bar.
    void setCollection(const ReadingCollection& collection, std::optional<qsizetype> current,
                       const std::optional<QString>& selectedID);
    // The bars shown, in order.
    QList<PathBar*> bars() const;

Q_SIGNALS:
    void entryChosen(const QString& id);

private:
    QHBoxLayout* m_layout;
    QList<PathBar*> m_bars;
};
