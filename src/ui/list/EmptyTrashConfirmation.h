#pragma once

#include <QMessageBox>

class AppModel;

// "清空废纸篓？": asks before every trashed entry is deleted for good, naming how many (the whole trash,
// whatever the list shows; the number follows the trash while the question is open).
//
// Only a click on "永久删除" (or Space while it has the focus) empties the trash: "取消" is the default
// and the escape button, and "永久删除" never becomes the default, so Return and Escape both cancel.
class EmptyTrashConfirmation : public QMessageBox {
    Q_OBJECT

public:
    EmptyTrashConfirmation(AppModel& model, QWidget* parent);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* purgeButton() const { return m_purge; }

    static QString message(qint64 trashCount);

private:
    QPushButton* m_cancel;
    QPushButton* m_purge;
};
