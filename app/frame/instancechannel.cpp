#include "instancechannel.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

QString InstanceChannel::SocketPath(const QString& workspace) {
    return workspace + "movarin.sock";
}

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

bool InstanceChannel::listen(const QString& workspace) {
    if (!server_) {
        server_ = new QLocalServer(this);
        // Only the user reaches the private workspace; the socket too.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* peer = server_->nextPendingConnection()) {
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                    QDataStream in(peer);
                    in.startTransaction();
                    QStringList arguments;
                    in >> arguments;
                    if (!in.commitTransaction())
                        return; // the rest is still on its way
                    peer->write("1");
                    peer->flush();
                    emit received(arguments);
                });
            }
        });
    }
    server_->close();
    // The lock holder alone listens: a socket left by a crash is stale.
    QLocalServer::removeServer(SocketPath(workspace));
    return server_->listen(SocketPath(workspace));
}

bool InstanceChannel::Send(const QString& workspace, const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(workspace));
    if (!socket.waitForConnected(1000))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(1000))
        return false;
    // The answer says the window has the arguments.
    return socket.waitForReadyRead(1000) && socket.read(1) == "1";
}
