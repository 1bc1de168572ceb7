#pragma once
// Shared pieces of the link tests: hex frames, a recording owner, a shrunk clock scale
// and a pseudo-terminal peer that plays a trivial processor.
#include "device/Bstm.h"
#include "device/LCmd.h"
#include "device/links/FrameAssembler.h"
#include "device/links/LinkOwner.h"
#include "platform/Environment.h"
#include "tests/TestFrames.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace linktest {

using ::ack;
using ::bytesFromHex;
using ::hexFromBytes;
using ::reply;
using ::request;

// Every interval 20 times shorter: 800 ms time-out 40 ms, idle poll 100 ms, stop wait 250 ms.
class FastEnvironment : public Environment {
public:
    int scaleMs(int ms) const override { return std::max(1, ms / 20); }
};

struct ScopedFastEnvironment {
    ScopedFastEnvironment() { Environment::set(std::make_unique<FastEnvironment>()); }
    ~ScopedFastEnvironment() { Environment::set(nullptr); }
};

// Pumps the main thread's events until pred holds; false after limitMs.
template <class Pred> bool waitFor(Pred pred, int limitMs = 5000) {
    return QTest::qWaitFor(pred, limitMs);
}

struct Notice {
    int code;
    int argument;
    std::uint64_t generation;
};

// Records everything a link tells its owner. Main-thread members are touched on the main
// thread only; the writer side is guarded.
class FakeOwner : public LinkOwner {
public:
    std::uint8_t deviceId = 1;
    std::vector<BSTM> frames;
    std::vector<std::uint32_t> replyMs;
    std::vector<Notice> notices;
    std::vector<BSTM> comWrites;
    std::vector<BSTM> comReads;
    std::function<void(const BSTM&)> onFrame; // runs inside OnLinkFrame

    std::uint8_t GetDeviceId() const override { return deviceId; }
    void OnLinkFrame(const BSTM& frame, std::uint32_t ms) override {
        frames.push_back(frame);
        replyMs.push_back(ms);
        if (onFrame) onFrame(frame);
    }
    void OnLinkNotify(int code, int argument, std::uint64_t generation) override {
        notices.push_back({code, argument, generation});
    }
    void LogComWrite(const std::uint8_t* b, int n) override { comWrites.emplace_back(b, b + n); }
    void LogComRead(const std::uint8_t* b, int n) override { comReads.emplace_back(b, b + n); }

    // ---- worker side ----
    void UsbWriteReport(const std::uint8_t* b, int n) override { written(b, n, usbCount_); }
    void NetWrite(const std::uint8_t* b, int n) override { written(b, n, netCount_); }
    // Runs on the worker after each write (a fake device answering, a blocking write).
    std::function<void(const BSTM&)> onWrite;

    std::vector<BSTM> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    std::size_t writeCount() const {
        std::lock_guard lock(mutex_);
        return writes_.size();
    }
    int usbWrites() const { return usbCount_; }
    int netWrites() const { return netCount_; }

    int noticeCount(int code) const {
        return int(std::count_if(notices.begin(), notices.end(),
                                 [code](const Notice& n) { return n.code == code; }));
    }

private:
    void written(const std::uint8_t* b, int n, std::atomic<int>& counter) {
        BSTM frame(b, b + n);
        {
            std::lock_guard lock(mutex_);
            writes_.push_back(frame);
        }
        ++counter;
        if (onWrite) onWrite(frame);
    }

    mutable std::mutex mutex_; // guards writes_
    std::vector<BSTM> writes_;
    std::atomic<int> usbCount_{0};
    std::atomic<int> netCount_{0};
};

// The far end of a pseudo-terminal, playing a processor: it assembles the frames the
// link writes and, when told to, answers each with an ACK for the frame's unit id. It
// also notes the largest number of frames that were ever written without an answer.
class PtyPeer {
public:
    PtyPeer() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            char name[128] = {};
            if (::ptsname_r(master_, name, sizeof name) == 0) slavePath_ = name;
        }
        stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~PtyPeer() {
        stop();
        if (master_ >= 0) ::close(master_);
        if (stopFd_ >= 0) ::close(stopFd_);
    }

    bool ok() const { return master_ >= 0 && stopFd_ >= 0 && !slavePath_.empty(); }
    QString slavePath() const { return QString::fromStdString(slavePath_); }

    void start(bool answer) {
        answer_ = answer;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        if (!thread_.joinable()) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    // The port disappears: the master end closes under the link.
    void hangUp() {
        stop();
        ::close(master_);
        master_ = -1;
    }

    std::vector<BSTM> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::size_t receivedCount() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    int maxUnanswered() const {
        std::lock_guard lock(mutex_);
        return maxUnanswered_;
    }

private:
    void run() {
        FrameAssembler assembler(FrameAssembler::Mode::Serial);
        std::uint8_t buf[512];
        for (;;) {
            pollfd fds[2] = {{stopFd_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents) return;
            if (!(fds[1].revents & POLLIN)) {
                // The link side is closed: nothing more to read until stopped.
                pollfd s{stopFd_, POLLIN, 0};
                ::poll(&s, 1, -1);
                return;
            }
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            for (const BSTM& frame : assembler.push({buf, std::size_t(n)})) {
                std::uint8_t unit;
                {
                    std::lock_guard lock(mutex_);
                    received_.push_back(frame);
                    maxUnanswered_ = std::max(maxUnanswered_, int(received_.size()) - answered_);
                    unit = frame[3];
                    if (answer_) ++answered_;
                }
                if (answer_) {
                    const BSTM a = ack(unit);
                    [[maybe_unused]] ssize_t w = ::write(master_, a.data(), a.size());
                }
            }
        }
    }

    int master_ = -1;
    int stopFd_ = -1;
    std::string slavePath_;
    bool answer_ = true;
    std::thread thread_;
    mutable std::mutex mutex_; // guards received_, answered_, maxUnanswered_
    std::vector<BSTM> received_;
    int answered_ = 0;
    int maxUnanswered_ = 0;
};

} // namespace linktest
