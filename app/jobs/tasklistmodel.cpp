/*
 * Shows the session's tasks to a Qt list view without a copy: rowCount and data read the session
 * each time, and the model resets on every tasksChanged. Each row shows the task's entry, with its
 * record under Qt::UserRole.
 */
#include "tasklistmodel.h"

#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"

TaskListModel::TaskListModel(EncodingSession* session, QObject* parent)
    : QAbstractListModel(parent), session_(session) {
    // Every change of the list is small: the view is told to read it again.
    connect(session_, &EncodingSession::tasksChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(session_->tasks().size());
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    // A row past the current count, for example one asked for during a reset, yields an empty
    // value rather than an out-of-range read.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Task& task = session_->tasks()[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return Q(task.entry);
    if (role == Qt::UserRole)
        return Q(task.record);
    return {};
}
