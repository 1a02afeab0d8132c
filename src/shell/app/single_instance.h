#pragma once

#include <filesystem>
#include <memory>

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace bv::shell {

// One window per workspace. The first start takes a lock file in the workspace and
// listens on a local socket named after the workspace; a later start on the same
// workspace finds the lock taken, tells the first over that socket to come forward, and
// ends. The command line takes neither, so it keeps working beside the window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const std::filesystem::path& workspace_root, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the workspace's window (and listens for later
    // starts); false when another process does.
    bool acquire();
    // After a failed acquire(): whether another window holds the workspace. When none
    // does, the lock file could not be written: the workspace folder is read-only.
    bool held_elsewhere() const;
    // Asks the process that holds the window to bring it forward; false when it could
    // not be reached.
    bool hand_over(int timeout_ms = 2000) const;

    // The local socket's name for a workspace: stable for its path, short enough for
    // the platform's socket names.
    static QString server_name(const std::filesystem::path& workspace_root);

signals:
    // A later start asked for the window.
    void raise_requested();

private:
    void on_connection();

    QString server_name_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace bv::shell
