// The hand-over between two Movarin windows. Apart from the lock (instance.h)
// so that the console programs on the core do not load the network module.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// How a second Movarin hands its arguments to the one that runs: a local
// socket in the (private) workspace. The running one raises its window and
// takes the file, as "Encode with Movarin" means.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    explicit InstanceChannel(QObject* parent = nullptr);

    // Listens in the workspace (trailing "/"); false when it cannot.
    bool listen(const QString& workspace);
    // Delivers the arguments to the Movarin listening in the workspace;
    // false when none answers within a second.
    static bool Send(const QString& workspace, const QStringList& arguments);
    static QString SocketPath(const QString& workspace);

signals:
    void received(const QStringList& arguments);

private:
    class QLocalServer* server_ = nullptr;
};
