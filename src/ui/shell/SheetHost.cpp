/*
 * Turns the model's four presented flags into at most one open dialog. refresh() runs on every
 * flag change. If a sheet is open, it only rejects that sheet when the sheet's flag has dropped.
 * Otherwise it opens the first raised flag in `order`. finish() runs when the dialog finishes: it
 * clears the current sheet, deletes the dialog, lowers its flag and refreshes again so a waiting
 * sheet can open.
 */
#include "ui/shell/SheetHost.h"

#include "app/AppModel.h"

#include <QDialog>

namespace {

// Precedence when several flags wait. With Import and History both raised and nothing open, Import
// opens first and History opens after Import closes.
constexpr SheetHost::Sheet order[] = {SheetHost::Sheet::Editor, SheetHost::Sheet::Import, SheetHost::Sheet::Agent,
                                      SheetHost::Sheet::History};

}

SheetHost::SheetHost(AppModel& model, const ShellViews& views, QWidget* anchor)
    : QObject(anchor), m_model(model), m_views(views), m_anchor(anchor)
{
    // All four signals lead to the same refresh, which reads every flag itself.
    for (auto signal : {&AppModel::editorPresentedChanged, &AppModel::importPresentedChanged,
                        &AppModel::agentPresentedChanged, &AppModel::historyPresentedChanged})
        connect(&m_model, signal, this, &SheetHost::refresh);
    // A flag already raised when the host is made opens its sheet straight away.
    refresh();
}

std::optional<SheetHost::Sheet> SheetHost::currentSheet() const
{
    // m_currentSheet keeps its last value after a close, so the QPointer decides. It is also null
    // if the dialog was deleted elsewhere.
    if (!m_current)
        return std::nullopt;
    return m_currentSheet;
}

bool SheetHost::isRaised(Sheet sheet) const
{
    switch (sheet) {
    case Sheet::Editor:
        return m_model.editorPresented();
    case Sheet::Import:
        return m_model.importPresented();
    case Sheet::Agent:
        return m_model.agentPresented();
    case Sheet::History:
        return m_model.historyPresented();
    }
    // Reached only for a value outside the enum.
    return false;
}

void SheetHost::lower(Sheet sheet)
{
    switch (sheet) {
    case Sheet::Editor:
        m_model.setEditorPresented(false);
        break;
    case Sheet::Import:
        m_model.setImportPresented(false);
        break;
    case Sheet::Agent:
        m_model.setAgentPresented(false);
        break;
    case Sheet::History:
        m_model.setHistoryPresented(false);
        break;
    }
}

QDialog* SheetHost::make(Sheet sheet)
{
    // Sheets are parented to the anchor's top-level window, not to the anchor itself.
    QWidget* window = m_anchor->window();
    switch (sheet) {
    case Sheet::Editor:
        // The editor revises the entry chosen at the moment it is built (none: a new entry).
        return m_views.editorSheet ? m_views.editorSheet(m_model, m_model.editingEntry(), window) : nullptr;
    case Sheet::Import:
        return m_views.importSheet ? m_views.importSheet(m_model, window) : nullptr;
    case Sheet::Agent:
        return m_views.agentSheet ? m_views.agentSheet(m_model, window) : nullptr;
    case Sheet::History:
        return m_views.historySheet ? m_views.historySheet(m_model, window) : nullptr;
    }
    return nullptr;
}

void SheetHost::refresh()
{
    if (m_current) {
        // Rejecting finishes the dialog, which leads to finish(). A newly raised flag for a
        // different sheet does nothing here and waits for finish().
        if (!isRaised(m_currentSheet))
            m_current->reject();
        return;
    }
    for (Sheet sheet : order) {
        if (!isRaised(sheet))
            continue;
        QDialog* dialog = make(sheet);
        // With no factory for this sheet, its flag is lowered so it does not stay raised with
        // nothing shown. The sheets after it in the order are not tried in this call.
        if (!dialog) {
            lower(sheet);
            return;
        }
        // Recorded before the dialog opens, so any refresh from here on treats this sheet as the
        // one that is open.
        m_current = dialog;
        m_currentSheet = sheet;
        // The dialog is captured so finish() can ignore a finished signal from a dialog that is no
        // longer current.
        connect(dialog, &QDialog::finished, this, [this, dialog] { finish(dialog); });
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        Q_EMIT opened(dialog);
        return;
    }
}

void SheetHost::finish(QDialog* sheet)
{
    if (sheet != m_current)
        return;
    const Sheet closed = m_currentSheet;
    // Cleared before the flag is lowered, so any refresh from here on sees no open sheet.
    // Disconnecting stops a later finished signal from this dialog from reaching finish() again.
    m_current = nullptr;
    sheet->disconnect(this);
    // Emitted while the flag is still raised and before the dialog is hidden.
    Q_EMIT closing(sheet);
    sheet->hide();
    sheet->deleteLater();
    // If lowering the flag leads to a refresh through the model's signal, a waiting sheet may open
    // there; the refresh below then finds it current and does nothing.
    lower(closed);
    // A sheet that was waiting opens now.
    refresh();
}
