// The simulator over its real transports: a pty served on its own thread and a TCP server
// on a loopback address. Run inside a private network namespace like every test.
#include "tests/sim/SimPtyServer.h"
#include "tests/sim/SimTcpServer.h"

#include "device/McsCodes.h"
#include "tests/unit/sim/SimTestClient.h"
#include "tests/unit/sim/SimTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace simtest;

namespace {

// The two ways the parameterised suite reaches the simulator; each value gives one run of every
// TEST_P below.
enum class Transport { Pty, Tcp };

// Names each instantiated test after its transport, so a failure reads as, for example,
// Transports/SimTransportTest.ConnectAndIdentify/Tcp.
std::string transportName(const ::testing::TestParamInfo<Transport>& info) {
    return info.param == Transport::Pty ? "Pty" : "Tcp";
}

class SimTransportTest : public ::testing::TestWithParam<Transport> {
protected:
    // Exactly one of pty_ and tcp_ is created, and connect() and the failure message test pty_ to
    // tell which. The TCP server is given port 0, so the port is read back through tcp_->port(). A
    // failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        if (GetParam() == Transport::Pty) {
            pty_ = std::make_unique<SimPtyServer>(processor_);
            ASSERT_TRUE(pty_->start()) << pty_->errorString();
        } else {
            tcp_ = std::make_unique<SimTcpServer>(processor_);
            ASSERT_TRUE(tcp_->start("127.0.0.1", 0)) << tcp_->errorString();
        }
        client_ = connect();
        ASSERT_TRUE(client_->valid())
            << "cannot open the simulator's " << (pty_ ? "pty" : "TCP port");
    }

    // Always returns a client: when opening fails the descriptor is -1 and valid() is false, which
    // SetUp checks.
    std::unique_ptr<SimTestClient> connect() {
        const int fd = pty_ ? SimTestClient::openPty(pty_->slavePath())
                            : SimTestClient::connectTcp("127.0.0.1", tcp_->port());
        return std::make_unique<SimTestClient>(fd);
    }

    // Sends the request and returns the reply parsed as the editor parses it.
    LCmd ask(const LCmd& request) {
        // A time-out or hang-up gives a default LCmd, so the caller's command check fails instead
        // of dereferencing an empty optional.
        const std::optional<BSTM> f = client_->request(request);
        return f ? LCmd(*f, 1) : LCmd();
    }

    // Declared before the servers and the client, so it is destroyed after them; they are all
    // built from it.
    SimProcessor processor_;
    std::unique_ptr<SimPtyServer> pty_;
    std::unique_ptr<SimTcpServer> tcp_;
    std::unique_ptr<SimTestClient> client_;
};

} // namespace

// Two separate round trips on one connection; the identify payload is compared as text.
TEST_P(SimTransportTest, ConnectAndIdentify) {
    const LCmd connect = ask(cmd(Mcs::MCS_CONNECT));
    EXPECT_EQ(connect.GetCommand(), Mcs::REPLY_CONNECT);
    EXPECT_EQ(connect.GetUnitId(), 1);
    const LCmd id = ask(cmd(Mcs::MCS_IDENTIFY));
    EXPECT_EQ(id.GetCommand(), Mcs::REPLY_IDENTIFY);
    EXPECT_EQ(std::string(id.GetPayload().begin(), id.GetPayload().end()), "ZX417 V010");
}

// The 13 replies of a full parameter read put back together by the packet rule give the
// factory image, bytes 0..609.
TEST_P(SimTransportTest, FullParameterReadGivesTheFactoryImage) {
    // The lambda hands back the payload only when the reply is a parameter block. An empty payload
    // makes reassembleParameters return an empty buffer, which the size check then reports; a full
    // read is 13 blocks of 50 bytes, 650 in all.
    const BSTM packets = reassembleParameters([&](int k) {
        const LCmd r = ask(cmd(Mcs::MCS_READ_PARAMETERS, std::uint8_t(k)));
        return r.GetCommand() == Mcs::MCS_PARAMETER_BLOCK ? r.GetPayload() : BSTM{};
    });
    ASSERT_EQ(packets.size(), 650u) << "a block was missing or out of order";
    // Only the first Preset::Size bytes are compared, so the rest of the 650 is not checked;
    // comparing hex strings shows where a mismatch lies.
    const PresetImage& factory = FactoryPresetBlock();
    EXPECT_EQ(hexFromBytes(BSTM(packets.begin(), packets.begin() + Preset::Size)),
              hexFromBytes(BSTM(factory.begin(), factory.end())));
}

// The change is checked in the processor's own image rather than read back over the link, and the
// count shows the setter was handled once.
TEST_P(SimTransportTest, SetterOverTheLinkChangesTheImage) {
    EXPECT_EQ(ask(CM_MCS_GAIN(1, 4, 333)).GetCommand(), Mcs::MCS_ACK);
    EXPECT_EQ(ReadWord(processor_.currentImage().data(), Preset::GainOffset(4)), 333);
    EXPECT_EQ(processor_.requestCount(Mcs::GAIN), 1);
}

// With a reply dropped, the next frame read is the answer to the next request.
TEST_P(SimTransportTest, DroppedReplyIsNeverWritten) {
    // The poll is sent without reading; had its reply been written, the readFrame inside the next
    // ask would return it and the preset-number check would fail.
    SimFaults f;
    f.dropRequestCodes = {Mcs::MCS_POLL};
    processor_.setFaults(f);
    ASSERT_TRUE(client_->send(cmd(Mcs::MCS_POLL)));
    EXPECT_EQ(ask(cmd(Mcs::MCS_GET_PRESET_NUMBER)).GetCommand(), Mcs::REPLY_PRESET_NUMBER);
}

// The expected 8 skipped bytes is twice the four garbage bytes, and the second readFrame must find
// a duplicate connect reply.
TEST_P(SimTransportTest, GarbageAndDuplicatesStillCarryFrames) {
    SimFaults f;
    f.garbage = {0x55, 0xAA, 0x00, 0xFF};
    f.duplicate = true;
    processor_.setFaults(f);
    EXPECT_EQ(ask(cmd(Mcs::MCS_CONNECT)).GetCommand(), Mcs::REPLY_CONNECT);
    const std::optional<BSTM> again = client_->readFrame();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(LCmd(*again, 1).GetCommand(), Mcs::REPLY_CONNECT);
    EXPECT_EQ(client_->skippedBytes(), 8u);
}

// The first reply is held 50 ms and the second is sent after the faults are cleared; the two reads
// must still return connect before identify.
TEST_P(SimTransportTest, DelayedRepliesKeepTheirOrder) {
    SimFaults f;
    f.delayMs = 50;
    processor_.setFaults(f);
    ASSERT_TRUE(client_->send(cmd(Mcs::MCS_CONNECT)));
    processor_.setFaults(SimFaults{}); // the second reply is not delayed, yet may not overtake
    ASSERT_TRUE(client_->send(cmd(Mcs::MCS_IDENTIFY)));
    const std::optional<BSTM> first = client_->readFrame();
    const std::optional<BSTM> second = client_->readFrame();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(LCmd(*first, 1).GetCommand(), Mcs::REPLY_CONNECT);
    EXPECT_EQ(LCmd(*second, 1).GetCommand(), Mcs::REPLY_IDENTIFY);
}

// Both requests are answered before the hang-up; waitHangUp then reads until read returns 0 or
// fails, or until a poll waits DefaultWaitMs with nothing.
TEST_P(SimTransportTest, ClosesTheConnectionAfterItsFrames) {
    SimFaults f;
    f.closeAfterFrames = 2;
    processor_.setFaults(f);
    EXPECT_EQ(ask(cmd(Mcs::MCS_CONNECT)).GetCommand(), Mcs::REPLY_CONNECT);
    EXPECT_EQ(ask(cmd(Mcs::MCS_IDENTIFY)).GetCommand(), Mcs::REPLY_IDENTIFY);
    EXPECT_TRUE(client_->waitHangUp()) << "the line stayed open after the second frame";
}

// A processor that stops mid-stream: the reply still held back by its delay and the last
// frame's reply are never written; the line closes without them.
TEST_P(SimTransportTest, ClosesMidStreamWithoutTheRepliesItHeld) {
    // Both requests go out without reading. Once waitHangUp has seen the hang-up, readFrame(0)
    // never reads again, so it returns only a frame buffered during the wait, which would be a
    // held reply.
    SimFaults f;
    f.delayMs = 200;
    f.closeAfterFrames = 2;
    f.closeUnanswered = true;
    processor_.setFaults(f);
    ASSERT_TRUE(client_->send(cmd(Mcs::MCS_CONNECT)));
    ASSERT_TRUE(client_->send(CM_MCS_GAIN(1, 2, 77)));
    EXPECT_TRUE(client_->waitHangUp()) << "the line stayed open after the second frame";
    EXPECT_FALSE(client_->readFrame(0)) << "a held reply was written";
    // The gain setter is applied even though its reply is never written.
    EXPECT_EQ(ReadWord(processor_.currentImage().data(), Preset::GainOffset(2)), 77);
}

// Runs every TEST_P once over the pty and once over TCP.
INSTANTIATE_TEST_SUITE_P(Transports, SimTransportTest,
                         ::testing::Values(Transport::Pty, Transport::Tcp), transportName);

TEST(SimTcpServerTest, RefusesAddressesBeyondLoopback) {
    const struct {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},   {"127.3.2.1", true},  {"0.0.0.0", false},   {"192.168.1.101", false},
        {"10.0.0.1", false},   {"128.0.0.1", false}, {"localhost", false}, {"::1", false},
        {"127.0.0.1 ", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SimTcpServer::isLoopbackAddress(c.address), c.loopback);
        if (c.loopback) continue;
        // A fresh processor and server for each case, so one refused start cannot affect the next.
        SimProcessor p;
        SimTcpServer server(p);
        EXPECT_FALSE(server.start(c.address, 0));
        EXPECT_FALSE(server.isRunning());
        EXPECT_NE(server.errorString().find("127"), std::string::npos) << server.errorString();
    }
}

// A closed connection leaves the server listening; the next one starts a fresh session.
TEST(SimTcpServerTest, ReconnectAfterTheSimulatorClosed) {
    // With closeAfterFrames at 1, each connection hangs up after its first reply; two rounds and
    // an accepted count of 2 show the server accepts again after a close.
    SimProcessor p;
    SimFaults f;
    f.closeAfterFrames = 1;
    p.setFaults(f);
    SimTcpServer server(p);
    ASSERT_TRUE(server.start("127.0.0.1", 0)) << server.errorString();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SimTestClient c(SimTestClient::connectTcp("127.0.0.1", server.port()));
        ASSERT_TRUE(c.valid());
        const std::optional<BSTM> r = c.request(cmd(Mcs::MCS_CONNECT));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(LCmd(*r, 1).GetCommand(), Mcs::REPLY_CONNECT);
        EXPECT_TRUE(c.waitHangUp());
    }
    EXPECT_EQ(server.acceptedConnections(), 2);
}

// stop() with a client still connected and a reply still held back returns promptly.
TEST(SimTcpServerTest, StopsWithAConnectionOpen) {
    // The 60 s delay holds the reply far beyond DefaultWaitMs, so waitHangUp succeeding shows
    // stop() closed the connection instead of waiting out the delay.
    SimProcessor p;
    SimFaults f;
    f.delayMs = 60000;
    p.setFaults(f);
    SimTcpServer server(p);
    ASSERT_TRUE(server.start("127.0.0.1", 0));
    SimTestClient c(SimTestClient::connectTcp("127.0.0.1", server.port()));
    ASSERT_TRUE(c.send(cmd(Mcs::MCS_CONNECT)));
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(c.waitHangUp());
}

// rfind at position 0 is a prefix test, so the slave path must begin with /dev/pts/. The client
// sees the hang-up after its one request, and after stop() the server reports it as hung up.
TEST(SimPtyServerTest, HangsUpBothSidesWhenClosed) {
    SimProcessor p;
    SimFaults f;
    f.closeAfterFrames = 1;
    p.setFaults(f);
    SimPtyServer server(p);
    ASSERT_TRUE(server.start()) << server.errorString();
    EXPECT_EQ(server.slavePath().rfind("/dev/pts/", 0), 0u) << server.slavePath();
    SimTestClient c(SimTestClient::openPty(server.slavePath()));
    ASSERT_TRUE(c.valid());
    ASSERT_TRUE(c.request(cmd(Mcs::MCS_POLL)).has_value());
    EXPECT_TRUE(c.waitHangUp());
    server.stop();
    EXPECT_TRUE(server.isHungUp());
}
