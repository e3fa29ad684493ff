// The task list of a session as the main window's list shows it: one line
// a task, the record under Qt::UserRole.
#pragma once

#include <QAbstractListModel>

class EncodingSession;

class TaskListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TaskListModel(EncodingSession* session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    EncodingSession* session_;
};
