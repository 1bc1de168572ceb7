#pragma once
// Shared pieces of the link tests: hex frames, a recording owner, a shrunk clock scale, a
// recording HID device, a TCP connection to a loopback peer and a pseudo-terminal peer that
// plays a trivial processor.
#include "device/Bstm.h"
#include "device/LCmd.h"
#include "device/links/FrameAssembler.h"
#include "device/links/HidReport.h"
#include "device/links/LinkOwner.h"
#include "platform/Environment.h"
#include "platform/HidBackend.h"
#include "platform/TcpClientSocket.h"
#include "tests/TestFrames.h"
#include "tests/unit/platform/LoopbackPeer.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <span>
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

// Records everything a link tells its owner, on the main thread.
class FakeOwner : public LinkOwner {
public:
    std::uint8_t deviceId = 1;
    std::vector<BSTM> frames;
    std::vector<std::uint32_t> replyMs;
    std::vector<Notice> notices;
    // Traffic, by direction: "COM W ", "USB W ", "NET W "; "COM R ", "USB R ", "NET R ";
    // "NET RW ".
    std::vector<BSTM> writes;
    std::vector<BSTM> reads;
    std::vector<BSTM> rewrites;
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
    void OnLinkTraffic(LinkTraffic traffic, const std::uint8_t* b, int n) override {
        auto& list = traffic == LinkTraffic::Written ? writes
                     : traffic == LinkTraffic::Read  ? reads
                                                     : rewrites;
        list.emplace_back(b, b + n);
    }

    int noticeCount(int code) const {
        return int(std::count_if(notices.begin(), notices.end(),
                                 [code](const Notice& n) { return n.code == code; }));
    }
};

// A processor's HID device that keeps every output report written to it, with the frame
// each carries, and takes input reports from the test as the controller's read thread puts
// them into its queue. A hook runs on the writing thread after each write (a device
// answering, a write that blocks); refusing makes every write fail as a device that went
// away does; a device let go (checked in, unplugged) is no longer open.
class RecordingHidDevice : public HidDeviceHandle {
public:
    static constexpr int ReportLength = 65;
    static constexpr int InputReportBytes = 64;

    explicit RecordingHidDevice(int reportLength = ReportLength) : reportLength_(reportLength) {}

    const HidDeviceInfo& info() const override { return info_; }
    int outputReportLength() const override { return reportLength_; }
    bool isOpen() const override { return !letGo; }
    // An input report (any thread): the data bytes, padded with zeros to a whole report
    // unless raw.
    void deliver(const BSTM& data, bool raw = false) {
        std::vector<std::uint8_t> report(data.begin(), data.end());
        if (!raw && report.size() < std::size_t(InputReportBytes))
            report.resize(std::size_t(InputReportBytes), 0);
        input().push(report.data(), int(report.size()));
    }
    int writeReport(const std::uint8_t* report, int length) override {
        if (refuse) return -1;
        std::vector<std::uint8_t> bytes(report, report + length);
        // The frame behind the report ID, as long as its length byte says.
        const std::span<const std::uint8_t> data(bytes.data() + 1, bytes.size() - 1);
        const BSTM frame(data.begin(), data.begin() + HidReport::inputFrameBytes(data));
        {
            std::lock_guard lock(mutex_);
            reports_.push_back(std::move(bytes));
            writes_.push_back(frame);
        }
        if (onWrite) onWrite(frame);
        return length;
    }

    std::function<void(const BSTM&)> onWrite; // set before the link opens
    std::atomic<bool> refuse{false};
    std::atomic<bool> letGo{false};

    std::vector<BSTM> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    std::size_t writeCount() const {
        std::lock_guard lock(mutex_);
        return writes_.size();
    }
    std::vector<std::vector<std::uint8_t>> reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    const int reportLength_;
    HidDeviceInfo info_{0x0168, 0x0821, "/dev/hidraw-test"};
    mutable std::mutex mutex_; // guards reports_ and writes_
    std::vector<std::vector<std::uint8_t>> reports_;
    std::vector<BSTM> writes_;
};

// The Ethernet link's medium: a TCP client socket, connected on demand to a loopback peer
// that plays the processor.
struct NetPipe {
    LoopbackPeer peer;
    std::shared_ptr<TcpClientSocket> socket = std::make_shared<TcpClientSocket>();

    // Connects the socket to the peer (the main thread's events run meanwhile).
    bool connect() {
        socket->setAddress("127.0.0.1");
        socket->setPort(peer.port());
        socket->open();
        return peer.accept() &&
               waitFor([this] { return socket->state() == TcpClientSocket::State::Connected; });
    }
    // Every byte the peer received until n are in, while the main thread's events run.
    BSTM peerRead(std::size_t n) {
        BSTM got;
        waitFor([&] {
            const BSTM more = peer.readAvailable();
            got.insert(got.end(), more.begin(), more.end());
            return got.size() >= n;
        });
        return got;
    }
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
