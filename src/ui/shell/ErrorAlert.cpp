/*
 * Keeps one error alert in step with the model's error. refresh opens, updates or discards the box
 * whenever errorChanged fires. The finished handler clears the error and optionally reloads the
 * library. sheetClosing re-opens the alert over the main window when the sheet carrying it goes
 * away.
 */
#include "ui/shell/ErrorAlert.h"

#include "app/AppModel.h"
#include "ui/common/MossButton.h"
#include "ui/shell/AppIcon.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/ThemeColors.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

ErrorAlert::ErrorAlert(AppModel& model, QWidget* anchor) : QObject(anchor), m_model(model), m_anchor(anchor)
{
    connect(&m_model, &AppModel::errorChanged, this, &ErrorAlert::refresh);
    refresh();
}

ErrorAlert::~ErrorAlert() = default;

namespace {

constexpr int iconSize = 56;
constexpr int messageWidth = 320;

// The message is the model's text, which may quote data: never rich text (the label would also open
// links in it).
void setMessage(QMessageBox* box, const QString& text)
{
    box->setInformativeText(text);
    // The label is looked up by the object name QMessageBox gives it; when found, it is forced to
    // plain text with links off.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        // Room for a sentence per line rather than a narrow column.
        label->setMinimumWidth(messageWidth);
    }
}

}

void ErrorAlert::refresh()
{
    const std::optional<QString>& error = m_model.error();
    if (!error) {
        discard();
        return;
    }
    if (m_box) {
        setMessage(m_box, *error);
        return;
    }
    // An open sheet takes precedence, so the alert appears above it rather than behind it.
    QWidget* parent = QApplication::activeModalWidget();
    open(parent ? parent : m_anchor->window());
}

void ErrorAlert::sheetClosing(QDialog* sheet)
{
    // Only an alert parented to the closing sheet moves; alerts elsewhere stay.
    if (!m_box || m_box->parentWidget() != sheet)
        return;
    discard();
    if (m_model.error())
        open(m_anchor->window());
}

void ErrorAlert::open(QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    m_box = box;
    ThemeColors::applyWindowColors(box);
    box->setIconPixmap(AppIcon::icon().pixmap(QSize(iconSize, iconSize), box->devicePixelRatio()));
    box->setWindowTitle(title());
    box->setTextFormat(Qt::PlainText);
    box->setText(title());
    if (auto* heading = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(Fonts::system(14, QFont::DemiBold));
    setMessage(box, m_model.error().value_or(QString()));
    auto* dismiss = new QPushButton(QStringLiteral("知道了"));
    dismiss->setAutoDefault(false);
    auto* refresh = new MossButton(QStringLiteral("刷新词库"));
    // Matches the plain button's height to the refresh button so the two sit level.
    dismiss->setMinimumHeight(refresh->sizeHint().height());
    box->addButton(dismiss, QMessageBox::RejectRole);
    box->addButton(refresh, QMessageBox::AcceptRole);
    dismiss->setAccessibleName(dismiss->text());
    box->setEscapeButton(dismiss);
    box->setDefaultButton(refresh);
    connect(box, &QDialog::finished, this, [this, box, refresh] {
        // Read before the guard, while the box still holds the clicked button.
        const bool refreshing = box->clickedButton() == refresh;
        // A box replaced or discarded since it opened is ignored.
        if (box != m_box)
            return;
        // Cleared before setError, so a refresh run from that change finds no box to discard.
        m_box = nullptr;
        box->deleteLater();
        m_model.setError(std::nullopt);
        if (refreshing)
            m_model.refreshLibrary();
    });
    // open() shows the box modally and returns at once; the result arrives through finished.
    box->open();
}

void ErrorAlert::discard()
{
    QMessageBox* box = m_box;
    m_box = nullptr;
    if (!box)
        return;
    // Disconnecting first keeps close(), which finishes the dialog, from running the handler that
    // would clear the error or reload the library.
    box->disconnect(this);
    box->close();
    box->deleteLater();
}
