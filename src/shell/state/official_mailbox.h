#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <QObject>

namespace bv::shell {

// The only way from a worker (a fetch, the update check, a file job) back to the window.
// A worker leaves its call here under the mailbox's own lock and wakes the window with a
// queued call; the window takes the call out under the same lock, so the record crosses
// threads through a synchronisation that the code (and a race detector) can see. Once the window has
// closed, posts are dropped. The mailbox also keeps a copy of the cache's keys for
// the prefetch worker's "already cached?" test.
class OfficialMailbox {
public:
    explicit OfficialMailbox(QObject* window) : window_(window) {}

    // Queues the call and asks the window, by its slot "deliver_official_mail", to run
    // deliver(); false when the window has closed.
    bool post(std::function<void()> call);
    // On the window's thread: runs the oldest waiting call.
    void deliver();
    void close();
    bool is_open() const;

    void mark_cached(const std::string& game_name);
    bool is_cached(const std::string& game_name) const;

private:
    mutable std::mutex mutex_;
    QObject* window_;
    std::deque<std::function<void()>> pending_;
    std::set<std::string> cached_games_;
};

}  // namespace bv::shell
