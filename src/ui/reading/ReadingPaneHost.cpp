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
    auto* pane = new EntryDetailView(m_model, *selected, sectionKey, this);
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

void ReadingPaneHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}
