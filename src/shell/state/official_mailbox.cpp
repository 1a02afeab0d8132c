#include "shell/state/official_mailbox.h"

#include <QMetaObject>

namespace bv::shell {

bool OfficialMailbox::post(std::function<void()> call) {
    // Held while posting so the window cannot be destroyed between the test and the
    // post; a wake-up still queued for a destroyed window is discarded by Qt.
    const std::lock_guard lock(mutex_);
    if (!window_)
        return false;
    pending_.push_back(std::move(call));
    // Invoked by name, so the queued event is made and freed inside Qt alone and no
    // object of this program crosses the threads except through `pending_`.
    QMetaObject::invokeMethod(window_, "deliver_official_mail", Qt::QueuedConnection);
    return true;
}

void OfficialMailbox::deliver() {
    std::function<void()> call;
    {
        const std::lock_guard lock(mutex_);
        if (!window_ || pending_.empty())
            return;
        call = std::move(pending_.front());
        pending_.pop_front();
    }
    call();
}

void OfficialMailbox::close() {
    const std::lock_guard lock(mutex_);
    window_ = nullptr;
    pending_.clear();
}

bool OfficialMailbox::is_open() const {
    const std::lock_guard lock(mutex_);
    return window_ != nullptr;
}

void OfficialMailbox::mark_cached(const std::string& game_name) {
    const std::lock_guard lock(mutex_);
    cached_games_.insert(game_name);
}

bool OfficialMailbox::is_cached(const std::string& game_name) const {
    const std::lock_guard lock(mutex_);
    return cached_games_.count(game_name) > 0;
}

}  // namespace bv::shell
