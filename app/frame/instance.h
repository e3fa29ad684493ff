// One Movarin per user, and a clean close when the session ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QSocketNotifier;

// The per-user lock in the runtime folder. lock() takes it when no running
// Movarin holds it; a second start finds it held and must leave no trace.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    bool lock();
    static QString LockPath();

private:
    std::unique_ptr<QLockFile> lock_;
};

// Turns SIGTERM and SIGINT into a call of handler on the event loop (the
// handler itself runs in no signal context), through a self-pipe.
class CloseOnSignals : public QObject {
    Q_OBJECT

public:
    explicit CloseOnSignals(std::function<void()> handler, QObject* parent = nullptr);
    ~CloseOnSignals() override;

private:
    void readSignal();
    std::function<void()> handler_;
    QSocketNotifier* notifier_ = nullptr;
};
