#pragma once
#include "device/Bstm.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

// The last frame written to a connection, kept so that it can be written again. Stored by
// the link worker and read on the main thread; its own short lock is held only while the
// copy is made.
class LastFrameStore {
public:
    static constexpr int Capacity = 70; // bytes kept; a frame is at most 61

    void store(const std::uint8_t* frame, int n) {
        const int kept = std::clamp(n, 0, Capacity);
        std::lock_guard lock(mutex_);
        std::copy_n(frame, kept, bytes_.begin());
        length_ = std::uint8_t(kept);
    }
    BSTM copy() const {
        std::lock_guard lock(mutex_);
        return BSTM(bytes_.begin(), bytes_.begin() + length_);
    }

private:
    mutable std::mutex mutex_; // guards bytes_ and length_
    std::array<std::uint8_t, Capacity> bytes_{};
    std::uint8_t length_ = 0;
};
