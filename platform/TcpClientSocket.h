#pragma once
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class QSocketNotifier;

// A non-blocking TCP client on a POSIX socket. It is opened and closed on the main thread,
// where its notifiers raise the events; it may be written from any thread. A write never
// blocks and never raises SIGPIPE. A write made while the connection is still being set up
// is kept (the newest one only) and written as soon as the connection is up.
//
// Reads. A reader on another thread (a link's transport) takes the reads: from the moment the
// connection is up the main thread no longer watches it for input, and the reader polls and
// reads its own duplicate of the descriptor, which stays valid whatever the main thread does;
// a close on the main thread shuts the connection down under it, so the reader sees the end.
// While no reader has taken the reads, bytes that come are dropped and the end of the
// connection closes the socket (disconnected): a connection kept for a reader that is not
// there (yet) is neither read nor left unwatched.
//
// The descriptor comes from Environment::connectTcp, so tests decide where it may connect.
class TcpClientSocket : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Connecting, Connected };

    explicit TcpClientSocket(QObject* parent = nullptr);
    ~TcpClientSocket() override;

    // Where open() connects to; a change takes effect on the next open().
    void setAddress(const QString& address);
    QString address() const { return address_; }
    void setPort(std::uint16_t port) { port_ = port; }
    std::uint16_t port() const { return port_; }

    // Starts connecting unless the socket is connecting or connected already. A connection
    // that cannot be started raises errorOccurred and leaves the socket inactive.
    void open();
    // Ends the connection; nothing happens when the socket is inactive.
    void close();
    State state() const;
    bool isActive() const { return state() != State::Inactive; }

    // Any thread. The count written; 0 when the bytes are kept until the connection is up;
    // -1 when the socket is inactive or the connection cannot take them now; Broken when the
    // connection failed under the write (reset or closed by the peer).
    int sendBuf(const std::uint8_t* bytes, int n);
    static constexpr int Broken = -2;
    // Main thread. A reader takes the reads; onConnected runs on the main thread when the
    // connection is up (at once if it is), so that the reader starts polling it.
    void takeReads(std::function<void()> onConnected);
    // Main thread. The reader is done; the main thread watches the connection again.
    void releaseReads();
    // Any thread. A duplicate of the connected descriptor for the reader, which closes it;
    // -1 while no reader has taken the reads or the connection is not up.
    int duplicateForReader() const;

    // The connected peer's address, dotted; empty when not connected.
    QString remoteAddress() const;

signals:
    void connecting();
    void connected();
    void disconnected();
    void errorOccurred(int errorCode); // an errno value

private:
    void onWritable();
    void onReadable();
    void dropInput();
    void watchReads(bool on);
    void shutDown();
    void fail(int errorCode);

    QString address_;
    std::uint16_t port_ = 0;
    QSocketNotifier* readNotifier_ = nullptr;  // main thread only
    QSocketNotifier* writeNotifier_ = nullptr; // main thread only; set while connecting
    std::function<void()> readerWake_;         // main thread only; set while a reader reads

    mutable std::mutex mutex_; // guards fd_, state_, readsTaken_ and pending_
    int fd_ = -1;
    State state_ = State::Inactive;
    bool readsTaken_ = false;           // a reader on another thread reads the connection
    std::vector<std::uint8_t> pending_; // the newest write made while connecting
};
