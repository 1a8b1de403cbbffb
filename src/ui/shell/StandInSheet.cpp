/*
 * Builds a fixed-size dialog that shows the given title as a heading, a one-line note beneath it,
 * and a single button at the bottom right that closes it.
 */
#include "ui/shell/StandInSheet.h"

#include "ui/common/PlainText.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/MossButton.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StandInSheet::StandInSheet(const QString& title, QSize size, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setAccessibleName(title);
    ThemeColors::applyWindowColors(this);
    // The size is fixed, so the user cannot resize the sheet; the stretch below the note pushes
    // the button row to the bottom edge.
    setFixedSize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 24);
    layout->setSpacing(10);
    layout->addWidget(PlainText::label(title, Palette::heading(), Palette::Role::Ink, this));
    auto* note = PlainText::label(QStringLiteral("这一页还在整理中。"), Fonts::system(13), Palette::Role::Secondary, this);
    layout->addWidget(note);
    layout->addStretch(1);
    auto* close = new MossButton(QStringLiteral("关闭"), this);
    // The button rejects the dialog, which is also what QDialog does on Escape, so both ways out
    // close it the same way.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}
