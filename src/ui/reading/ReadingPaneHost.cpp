#include "ui/reading/ReadingPaneHost.h"

#include "app/AppModel.h"
#include "ui/reading/EntryDetailView.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

ReadingPaneHost::ReadingPaneHost(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&model, &AppModel::changed, this, &ReadingPaneHost::follow);
    follow();
}

ReadingPaneHost::~ReadingPaneHost()
{
    // The pane goes with the host (the window is closing); its position is saved like any other time.
    retire();
}

EntryDetailView* ReadingPaneHost::pane() const
{
    return m_pane;
}

void ReadingPaneHost::follow()
{
    const std::optional<Entry>& selected = m_model.selectedEntry();
    const LibrarySection& section = m_model.section();
    if (section.kind() == LibrarySection::Kind::Review || !selected) {
        retire();
        return;
    }
    const QString sectionKey = section.storageKey();
    if (m_pane && m_pane->key() == EntryDetailView::key(sectionKey, selected->id)) {
        if (!(m_pane->entry() == *selected) || m_pane->entry().revision != selected->revision)
            m_pane->setEntry(*selected);
        m_pane->refresh();
        return;
    }
    retire();
    std::optional<NoteDraftMachine::Save> inFlight;
    if (const auto save = m_savesInFlight.constFind(selected->id); save != m_savesInFlight.constEnd())
        inFlight = *save;
    auto* pane = new EntryDetailView(m_model, *selected, sectionKey, inFlight, this);
    connect(pane, &EntryDetailView::noteSaveRequested, this, &ReadingPaneHost::saveNote);
    m_pane = pane;
    layout()->addWidget(pane);
    pane->refresh();
    if (isVisible()) {
        // Shown at its final size: a pane shown at a default size would lay its long texts out for a
        // width it never has.
        pane->setGeometry(contentsRect());
        pane->show();
        layout()->activate();
    }
}

void ReadingPaneHost::retire()
{
    if (!m_pane)
        return;
    EntryDetailView* old = m_pane;
    m_pane = nullptr;
    disconnect(old, nullptr, this, nullptr);
    old->detach();
    layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
}

void ReadingPaneHost::reportPosition()
{
    if (m_pane)
        m_pane->reportPosition();
}

void ReadingPaneHost::saveNote(const Entry& entry, const NoteDraftMachine::Save& save)
{
    const QString id = entry.id;
    m_savesInFlight.insert(id, save);
    QPointer<ReadingPaneHost> host(this);
    m_model.saveNote(save.text, entry, save.revision, [host, id, save](bool succeeded) {
        if (host)
            host->noteSaved(id, save, succeeded);
    });
}

void ReadingPaneHost::noteSaved(const QString& id, const NoteDraftMachine::Save& save, bool succeeded)
{
    if (m_savesInFlight.value(id) == save)
        m_savesInFlight.remove(id);
    if (m_pane && m_pane->entry().id == id)
        m_pane->noteSaveFinished(save, succeeded);
    else
        NoteDraftMachine::saveFinishedElsewhere(id, save, succeeded, m_model.noteDrafts());
    if (succeeded)
        m_model.notify(QStringLiteral("留下了你的理解"));
}

void ReadingPaneHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}
