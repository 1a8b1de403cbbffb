#pragma once

#include <QMessageBox>

// Asked before the window closes (or "退出") while personal notes are unsaved: they live only in
// memory and would be lost.
//
// "继续编辑" is the default and the escape button, so Return and Escape both keep the window; only a
// click on "放弃并退出" (or Space while it has the focus) lets the application end.
class UnsavedNotesQuestion : public QMessageBox {
    Q_OBJECT

public:
    UnsavedNotesQuestion(qsizetype unsavedCount, QWidget* parent);

    QPushButton* keepEditingButton() const { return m_keepEditing; }
    QPushButton* discardButton() const { return m_discard; }

    static QString message(qsizetype unsavedCount);

Q_SIGNALS:
    void discardChosen();

private:
    QPushButton* m_keepEditing;
    QPushButton* m_discard;
};
