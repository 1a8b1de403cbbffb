/*
 * Sets up a window-modal warning box that deletes itself when closed, shows the model's trash
 * count and rewrites that count on each statsChanged while it is open. Emptying happens only
 * through the buttonClicked handler, and only while the model still exists.
 */
#include "ui/list/EmptyTrashConfirmation.h"

#include "app/AppModel.h"
#include "ui/common/SafeDefaultButton.h"
#include "ui/theme/ThemeColors.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>

namespace {

// Width in pixels of an invisible spacer placed across every column under the grid's last row.
constexpr int messageWidth = 380;

}

EmptyTrashConfirmation::EmptyTrashConfirmation(AppModel& model, QWidget* parent) : QMessageBox(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setWindowTitle(QStringLiteral("清空废纸篓？"));
    setText(QStringLiteral("清空废纸篓？"));
    setInformativeText(message(model.stats().trash));
    ThemeColors::applyWindowColors(this);

    m_cancel = addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    m_purge = addButton(QStringLiteral("永久删除"), QMessageBox::DestructiveRole);
    // Return must never purge.
    setSafeDefaultButton(*this, m_cancel, m_purge);

    // Wide enough that the message reads in three lines rather than five.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addItem(new QSpacerItem(messageWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());

    connect(&model, &AppModel::statsChanged, this, [this, &model] { setInformativeText(message(model.stats().trash)); });
    // The QPointer becomes null if the model is destroyed while the box is open, so a late click
    // then does nothing.
    connect(this, &QMessageBox::buttonClicked, this, [this, guard = QPointer<AppModel>(&model)](QAbstractButton* button) {
        if (button == m_purge && guard)
            guard->emptyTrash();
    });
}

QString EmptyTrashConfirmation::message(qint64 trashCount)
{
    return QStringLiteral("将永久删除废纸篓中的全部 ") + QString::number(trashCount)
        + QStringLiteral(" 个词条及其历史记录，无法恢复。搜索和筛选不会缩小清空范围。");
}
