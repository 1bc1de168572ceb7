#pragma once
// A plain blocking client for the simulator's transports, as a test drives them: opens the
// pty slave or connects over TCP, writes request frames and reads reply frames with a
// bounded wait. The waits only run out when a test fails.
#include "device/LCmd.h"
#include "tests/sim/SimFrameSplitter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <string>

class SimTestClient {
public:
    static constexpr int DefaultWaitMs = 5000;

    explicit SimTestClient(int fd) : fd_(fd) {}
    ~SimTestClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    SimTestClient(const SimTestClient&) = delete;
    SimTestClient& operator=(const SimTestClient&) = delete;

    static int openPty(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return -1;
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        return fd;
    }

    static int connectTcp(const std::string& address, std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool valid() const { return fd_ >= 0; }

    bool sendBytes(const BSTM& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == ENOTSOCK) return writeAll(bytes, done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }

    bool send(const LCmd& frame) { return sendBytes(LCmd::BuildFrame(frame, 1)); }

    // The next whole frame, or nothing when waitMs passes or the peer hangs up first.
    std::optional<BSTM> readFrame(int waitMs = DefaultWaitMs) {
        while (frames_.empty()) {
            if (!readSome(waitMs)) return std::nullopt;
        }
        BSTM f = std::move(frames_.front());
        frames_.pop_front();
        return f;
    }

    std::optional<BSTM> request(const LCmd& frame, int waitMs = DefaultWaitMs) {
        if (!send(frame)) return std::nullopt;
        return readFrame(waitMs);
    }

    // True when the peer hangs up within waitMs; frames read meanwhile are kept.
    bool waitHangUp(int waitMs = DefaultWaitMs) {
        while (!hungUp_) {
            if (!readSome(waitMs)) break;
        }
        return hungUp_;
    }

    std::size_t skippedBytes() const { return splitter_.skippedBytes(); }

private:
    bool writeAll(const BSTM& bytes, std::size_t done) {
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }

    // Reads one batch; false on time-out, hang-up or error.
    bool readSome(int waitMs) {
        if (hungUp_) return false;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, waitMs);
        if (r <= 0) return false;
        std::uint8_t buf[512];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            hungUp_ = true;
            return false;
        }
        for (BSTM& f : splitter_.push(std::span<const std::uint8_t>(buf, std::size_t(n))))
            frames_.push_back(std::move(f));
        return true;
    }

    int fd_;
    bool hungUp_ = false;
    SimFrameSplitter splitter_;
    std::deque<BSTM> frames_;
};
