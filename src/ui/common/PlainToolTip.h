#pragma once

#include <QObject>
#include <QString>

class QWidget;

// A widget's tooltip, shown literally, that screen readers read neither with markup nor twice.
//
// Qt hands a widget's `toolTip` to screen readers as its description, as it stands, whenever the widget has
// no description of its own: the rich text that shows a tooltip literally would be read out with its tags,
// and a tooltip that repeats the name would be read after it a second time. So the text stays out of
// `toolTip`: this object shows it when the pointer rests on the widget (as `PlainText::toolTip` makes it),
// and gives it to screen readers as the widget's description only when the name does not already say it.
// It owns the widget's accessible description.
class PlainToolTip : public QObject {
    Q_OBJECT

public:
    // Gives `widget` the tooltip `text`; an empty text takes it away.
    static void set(QWidget* widget, const QString& text);
    // The text of `widget`'s tooltip; empty when it has none.
    static QString text(const QWidget* widget);
    // Names `widget` for screen readers, and lets its description follow the name. Name a widget that has
    // (or may get) such a tooltip only through this: Qt tells nobody when a name changes.
    static void setAccessibleName(QWidget* widget, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PlainToolTip(QWidget* widget);
    static PlainToolTip* of(const QWidget* widget);
    void describe();

    QWidget* m_widget;
    QString m_text;
};
