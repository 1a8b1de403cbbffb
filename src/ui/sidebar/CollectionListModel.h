#pragma once

#include "core/model/ReadingCollection.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

// The rows of the sidebar's collection list: the model's visible collections, and which one is being
// read. Rows keep their identity (the collection's id): a list with the same ids in the same order
// only updates the rows that changed, anything else resets the list.
//
// The list asks every row for its height whenever it lays out (a new list, a width, a highlight), so
// a height lays out no text: each title's one-line width is measured once, when its collection first
// appears, and again only when the title changes; its line count at any width follows from it.
class CollectionListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        EntryCountRole,
        SelectedRole,
    };

    explicit CollectionListModel(QObject* parent = nullptr);

    void setCollections(const QList<ReadingCollection>& collections);
    // The collection being read (the current section's), or none.
    void setActiveID(const std::optional<QString>& id);

    QStringList ids() const;
    QModelIndex indexOf(const QString& id) const;
    // "12 个学习单元"
    static QString entryCountText(qsizetype count);
    // The narrowest width that shows the row's title on one line (`TextLines::oneLineWidth`).
    qreal titleOneLineWidth(int row) const { return m_titleWidths.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void measureTitles();

    QList<ReadingCollection> m_collections;
    std::optional<QString> m_activeID;
    // By row.
    QList<qreal> m_titleWidths;
    // By collection id, for every collection shown so far (a filter shows a part of them, and the
    // whole list returns when it is cleared).
    struct MeasuredTitle {
        QString title;
        qreal oneLineWidth = 0;
    };
    QHash<QString, MeasuredTitle> m_measured;
};
