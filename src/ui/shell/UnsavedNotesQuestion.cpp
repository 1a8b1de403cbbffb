/*
 * Builds a window-modal warning box that states how many notes are unsaved and offers two buttons.
 * It emits `discardChosen` only when the discard button is clicked, and it deletes itself once
 * closed.
 */
#include "ui/shell/UnsavedNotesQuestion.h"

#include "ui/common/SafeDefaultButton.h"
#include "ui/theme/ThemeColors.h"

#include <QGuiApplication>
#include <QPushButton>

UnsavedNotesQuestion::UnsavedNotesQuestion(qsizetype unsavedCount, QWidget* parent) : QMessageBox(parent)
{
    // Because the box deletes itself on close, a caller must not use the pointer after the box has
    // been answered.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setText(message(unsavedCount));
    ThemeColors::applyWindowColors(this);

    m_keepEditing = addButton(QStringLiteral("继续编辑"), QMessageBox::RejectRole);
    m_discard = addButton(QStringLiteral("放弃并退出"), QMessageBox::DestructiveRole);
    setSafeDefaultButton(*this, m_keepEditing, m_discard);

    // Only the discard button emits anything; the keep-editing button just closes the box.
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == m_discard)
            Q_EMIT discardChosen();
    });
}

QString UnsavedNotesQuestion::message(qsizetype unsavedCount)
{
    return QStringLiteral("还有 ") + QString::number(unsavedCount) + QStringLiteral(" 条理解没有保存，退出后会丢失。");
}
