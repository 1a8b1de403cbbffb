// The open and save panels answer exactly once, whichever way they end.
#include "ViewTestSupport.h"

#include "ui/tools/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class FileDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneAnswer_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("a file is chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void oneAnswer()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        // A non-ASCII file name, so the accepted answer must carry the name through unchanged.
        const QString path = dir.filePath(u"笔记.md"_qs);
        QWidget window;
        QVERIFY(ViewTestSupport::ViewFixture::show(window, {300, 200}));
        QPointer<QFileDialog> dialog = new QFileDialog(&window);
        // The Qt-drawn dialog is used so the test can select a file and accept or reject it
        // directly.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDirectory(dir.path());
        QList<std::optional<QString>> answers;
        FileDialogs::open(dialog, [&](std::optional<QString> answer) { answers.append(answer); });
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QTRY_VERIFY(dialog->isVisible());
        if (accept) {
            dialog->selectFile(path);
            // accept() is called through QDialog, where it is public; being virtual, it still runs
            // the file dialog's own accept.
            static_cast<QDialog*>(dialog.data())->accept();
        } else {
            dialog->reject();
        }
        // The QPointer turns null once the dialog is deleted, so this passes only after the dialog
        // has been deleted.
        QTRY_VERIFY(!dialog);
        QCOMPARE(answers.size(), 1);
        // Accepting answers with the selected path; cancelling answers with nullopt.
        QCOMPARE(answers.first(), accept ? std::optional<QString>(path) : std::nullopt);
    }

    void startsInTheDocumentsOrHomeFolder()
    {
        QVERIFY(!FileDialogs::startFolder().isEmpty());
        QVERIFY(QDir(FileDialogs::startFolder()).isAbsolute());
    }
};

QTEST_MAIN(FileDialogsTest)
#include "tst_file_dialogs.moc"
