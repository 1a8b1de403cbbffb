#pragma once

class QWidget;

// The titles of columns, panes and sheets and the captions of their sections, as screen readers see
// them: headings, which their users jump between, named by their text (the accessible name, or a label's
// text). Qt's AT-SPI bridge reports them with the role "heading", without a level.
namespace AccessibleHeading {

// Makes `widget` a heading. Call it before the widget's text or accessible name is first set: Qt makes a
// widget's accessible interface at the first change of either (screen reader or not) and keeps it.
void mark(QWidget* widget);

}
