/*
 * Numbers changes from one atomic counter shared by the whole process; the first number is 1, so 0
 * stays free for frames that change nothing.
 */
#include "device/FrameChange.h"

#include <atomic>

std::uint64_t FrameChange::newNumber() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
