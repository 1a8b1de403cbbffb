/*
 * Shows a small caption above an entry's title and summary, in word-wrapped labels on a
 * paper-coloured background. setEntry() keeps the entry and replaces both texts.
 */
#include "ui/shell/StandInPane.h"

#include "ui/common/PlainText.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

StandInPane::StandInPane(const QString& caption, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(14);
    layout->addWidget(PlainText::label(caption, Fonts::system(12, QFont::Medium), Palette::Role::Secondary, this));
    // The title and summary start empty and are filled only by setEntry(). Word wrap lets long
    // text grow downwards instead of widening the pane.
    m_title = PlainText::label(QString(), Palette::title(), Palette::Role::Ink, this);
    m_title->setWordWrap(true);
    m_summary = PlainText::label(QString(), Fonts::system(16), Palette::Role::Ink, this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_summary);
    // The stretch takes the remaining height, keeping the labels at the top.
    layout->addStretch(1);
}

void StandInPane::setEntry(const Entry& entry)
{
    m_entry = entry;
    PlainText::setText(m_title, entry.content.title);
    PlainText::setText(m_summary, entry.content.summary);
}

void StandInPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}
