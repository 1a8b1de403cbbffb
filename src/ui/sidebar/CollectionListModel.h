#pragma once

#include "core/model/ReadingCollection.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The rows of the sidebar's collection list: the model's visible collections, and which one is being
// read. Rows keep their identity (the collection's id): a list with the same ids in the same order
// only updates the rows that changed, anything else resets the list.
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

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ReadingCollection> m_collections;
    std::optional<QString> m_activeID;
};
