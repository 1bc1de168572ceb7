/*
 * Keeps one device's input reports in a capped queue, adding to an eventfd counter for each report
 * it accepts and draining that counter whenever the queue empties or is reset, so the descriptor
 * signals exactly while reports wait.
 */
#include "platform/HidBackend.h"

#include <sys/eventfd.h>
#include <unistd.h>

HidInputReports::HidInputReports() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HidInputReports::~HidInputReports() {
    if (fd_ >= 0) ::close(fd_);
}

void HidInputReports::take() {
    std::lock_guard lock(mutex_);
    taken_ = true;
    waiting_.clear();
    drainLocked();
}

void HidInputReports::release() {
    std::lock_guard lock(mutex_);
    taken_ = false;
    waiting_.clear();
    drainLocked();
}

void HidInputReports::push(const std::uint8_t* data, int size) {
    if (!data || size <= 0) return;
    std::lock_guard lock(mutex_);
    // Reports that come before take(), after release(), or once MaxWaiting are waiting are dropped
    // without signalling.
    if (!taken_ || waiting_.size() >= MaxWaiting) return;
    waiting_.emplace_back(data, data + size);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

bool HidInputReports::pop(std::vector<std::uint8_t>& data) {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
        drainLocked();
        return false;
    }
    data = std::move(waiting_.front());
    waiting_.pop_front();
    // Draining only when the last report leaves keeps the descriptor readable while more wait; one
    // read zeroes the whole counter, which stands at 3 after three pushes.
    if (waiting_.empty()) drainLocked();
    return true;
}

// Under mutex_: the descriptor is readable exactly while a report waits.
void HidInputReports::drainLocked() {
    std::uint64_t value;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &value, sizeof value);
}
