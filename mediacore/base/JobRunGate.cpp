/*
 * Keeps the run-once state under one mutex; leave() wakes every thread blocked in waitUntilIdle
 * once the run flag clears.
 */
#include "JobRunGate.h"

namespace mediacore {

bool JobRunGate::enter() {
    std::lock_guard lock(_mutex);
    if (_running || _ran)
        return false;
    _running = true;
    // _ran is never cleared, so after leave() every later enter() is refused.
    _ran = true;
    return true;
}

void JobRunGate::leave() {
    std::lock_guard lock(_mutex);
    _running = false;
    _ended.notify_all();
}

bool JobRunGate::running() const {
    std::lock_guard lock(_mutex);
    return _running;
}

void JobRunGate::waitUntilIdle() {
    std::unique_lock lock(_mutex);
    _ended.wait(lock, [this] { return !_running; });
}

} // namespace mediacore
