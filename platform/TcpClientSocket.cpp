/*
 * Drives a non-blocking connect through QSocketNotifier events on the main thread. open() takes a
 * descriptor from Environment and watches it for both reading and writing; onWritable() reads
 * SO_ERROR to learn the outcome, sends the one kept write and drops the write notifier. After
 * that, onReadable() drains and discards input, or, once a reader has called takeReads(), the read
 * notifier is removed and the reader's wake callback runs. The mutex guards descriptor, state,
 * kept bytes and the taken flag so that sendBuf, duplicateForReader and remoteAddress can run on
 * other threads; shutDown() is the only path back to Inactive.
 */
#include "platform/TcpClientSocket.h"

#include "platform/Environment.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

TcpClientSocket::TcpClientSocket(QObject* parent) : QObject(parent) {}

TcpClientSocket::~TcpClientSocket() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TcpClientSocket::setAddress(const QString& address) {
    address_ = address;
}

TcpClientSocket::State TcpClientSocket::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void TcpClientSocket::open() {
    if (isActive()) return;
    const int fd = Environment::get().connectTcp(address_, port_);
    if (fd < 0) {
        // When errno is 0 after the failed connect, ECONNREFUSED is reported, so errorOccurred
        // never carries 0.
        emit errorOccurred(errno != 0 ? errno : ECONNREFUSED);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        fd_ = fd;
        state_ = State::Connecting;
        // Clearing here keeps bytes kept for an earlier connection from being sent on this one.
        pending_.clear();
    }
    // Both events are watched because success makes the socket writable, while a refusal can make
    // it readable first.
    readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    writeNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &TcpClientSocket::onReadable);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &TcpClientSocket::onWritable);
    emit connecting();
}

void TcpClientSocket::close() {
    if (!isActive()) return;
    shutDown();
}

void TcpClientSocket::shutDown() {
    // The notifiers may be inside their own signal: disabled now, deleted later.
    for (QSocketNotifier** n : {&readNotifier_, &writeNotifier_}) {
        if (!*n) continue;
        (*n)->setEnabled(false);
        (*n)->deleteLater();
        *n = nullptr;
    }
    std::lock_guard lock(mutex_);
    // A reader's duplicate keeps the connection open past close: it ends here for both.
    if (fd_ >= 0 && readsTaken_) ::shutdown(fd_, SHUT_RDWR);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = State::Inactive;
    pending_.clear();
}

void TcpClientSocket::fail(int errorCode) {
    // The socket is already inactive when errorOccurred fires, so a slot may call open() again at
    // once.
    shutDown();
    emit errorOccurred(errorCode);
}

void TcpClientSocket::onWritable() {
    int error = 0;
    {
        std::lock_guard lock(mutex_);
        // Once the outcome is known, any further activation returns here.
        if (state_ != State::Connecting) return;
        socklen_t len = sizeof error;
        // SO_ERROR holds the result of the non-blocking connect: 0 on success, else the errno the
        // connect failed with.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
        if (error == 0) {
            state_ = State::Connected;
            if (!pending_.empty()) {
                [[maybe_unused]] const ssize_t n =
                    ::send(fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                pending_.clear();
            }
        }
    }
    // fail() runs outside the lock because shutDown() takes the non-recursive mutex itself.
    if (error != 0) {
        fail(error);
        return;
    }
    if (writeNotifier_) {
        writeNotifier_->setEnabled(false);
        writeNotifier_->deleteLater();
        writeNotifier_ = nullptr;
    }
    // From now on a reader that took the reads reads the connection.
    const std::function<void()> wake = readerWake_;
    if (wake) watchReads(false);
    emit connected();
    if (wake) wake();
}

void TcpClientSocket::onReadable() {
    if (state() == State::Connecting) {
        // A refused connection shows up as readable before it is writable.
        onWritable();
        // When the connect failed, onWritable() has already shut the socket down and raised
        // errorOccurred.
        if (state() != State::Connected) return;
    }
    if (readerWake_) return; // the reader's own
    dropInput();
}

void TcpClientSocket::dropInput() {
    // Reads and discards until recv would block, so no input is left waiting for the notifier.
    for (;;) {
        std::uint8_t scratch[512];
        ssize_t got;
        int error = 0;
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Connected) return;
            got = ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
            if (got < 0) error = errno;
        }
        if (got > 0) continue;
        // A zero-byte read is the peer's orderly close.
        if (got == 0) {
            shutDown();
            emit disconnected();
            return;
        }
        // EINTR retries; EAGAIN or EWOULDBLOCK means the input is drained; any other error fails
        // the socket.
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) fail(error);
        return;
    }
}

void TcpClientSocket::takeReads(std::function<void()> onConnected) {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock first, because duplicateForReader() reads this flag from the reader's
        // thread.
        readsTaken_ = true;
    }
    readerWake_ = std::move(onConnected);
    // While connecting, onWritable() removes the read notifier and runs the wake once the connect
    // completes.
    if (state() != State::Connected) return;
    watchReads(false);
    if (readerWake_) readerWake_();
}

void TcpClientSocket::releaseReads() {
    {
        std::lock_guard lock(mutex_);
        readsTaken_ = false;
    }
    readerWake_ = {};
    // While connecting, the read notifier from open() is still in place, so only a connected
    // socket needs a new one.
    if (state() == State::Connected) watchReads(true);
}

int TcpClientSocket::duplicateForReader() const {
    std::lock_guard lock(mutex_);
    // The caller owns the returned descriptor; it is -1 also when fcntl fails.
    if (!readsTaken_ || state_ != State::Connected || fd_ < 0) return -1;
    return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
}

// Main thread: whether the main thread's notifier watches the connection for input.
void TcpClientSocket::watchReads(bool on) {
    if (!on) {
        if (!readNotifier_) return;
        // It may be inside its own signal: disabled now, deleted later.
        readNotifier_->setEnabled(false);
        readNotifier_->deleteLater();
        readNotifier_ = nullptr;
        return;
    }
    // Already watching: returning keeps a second call from adding a second notifier.
    if (readNotifier_) return;
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = fd_;
    }
    if (fd < 0) return;
    readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &TcpClientSocket::onReadable);
}

int TcpClientSocket::sendBuf(const std::uint8_t* bytes, int n) {
    if (!bytes || n <= 0) return -1;
    std::lock_guard lock(mutex_);
    // Each call made while connecting replaces the kept bytes: writes of 3 and then 5 bytes leave
    // only the 5 for onWritable().
    if (state_ == State::Connecting) {
        pending_.assign(bytes, bytes + n);
        return 0;
    }
    if (state_ != State::Connected) return -1;
    const ssize_t written = ::send(fd_, bytes, std::size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A partial write returns its smaller count as it is.
    if (written >= 0) return int(written);
    const int error = errno;
    // Would-block, interrupted and out-of-buffer errors give -1 (try later); any other error, such
    // as a reset, gives Broken.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOBUFS ? -1
                                                                                         : Broken;
}

QString TcpClientSocket::remoteAddress() const {
    std::lock_guard lock(mutex_);
    if (state_ != State::Connected) return {};
    // The peer is read as an IPv4 sockaddr_in and formatted with AF_INET.
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text) ? QString::fromLatin1(text)
                                                                 : QString();
}
