// zx417-sim: the simulated ZX417 processor as a program, for trying the editor by hand.
// Serves a pty (--pty prints the slave path to open as the serial port) and/or TCP on a
// loopback address, optionally answering discovery there (--udp), until SIGINT or SIGTERM.
// With --frames it prints each request frame it receives, for a driver that checks them.
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimPtyServer.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUdpResponder.h"

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

// Printed to stdout for --help and to stderr for any bad command line.
const char* const Usage =
    "usage: zx417-sim [--pty] [--tcp ADDRESS [--udp]] [--port N] [--unit N] [--lock PASSWORD]\n"
    "                 [--frames]\n"
    "                 [--drop-all] [--drop-nth N] [--drop-code CODE] [--drop-percent P]\n"
    "                 [--seed N] [--delay MS] [--duplicate]\n"
    "                 [--garbage] [--wrong-unit N] [--identify TEXT] [--close-after N]\n"
    "  --pty            serve a pseudo-terminal and print its slave path\n"
    "  --tcp ADDRESS    serve TCP on ADDRESS (127.x.x.x only), port 9761 unless --port\n"
    "  --udp            answer discovery broadcasts to ADDRESS's a.b.c.255, port 30303, from\n"
    "                   ADDRESS (an editor whose own address is 127.0.0.1 finds --tcp 127.0.0.2)\n"
    "  --unit N         the processor's unit id (default 1)\n"
    "  --lock PASSWORD  start with the panel locked by this 4-character password\n"
    "  --frames         print each request frame received: frame UNIT CODE PAYLOAD (hex),\n"
    "                   within 20 ms of its arrival\n"
    "  faults: drop all replies, the Nth reply or every reply with code CODE; lose P % of the\n"
    "  replies (chosen by the seed N, the same for the same requests); delay replies;\n"
    "  write each reply twice; put junk bytes before replies; answer as unit N; answer the\n"
    "  identify request with TEXT; close a connection after N frames.\n";

struct Options {
    bool pty = false;
    std::string tcpAddress;
    bool udp = false;
    int port = SimTcpServer::DefaultPort;
    int unit = SimProcessor::DefaultUnitId;
    std::string lock;
    bool frames = false;
    SimFaults faults;
};

// Base 0 accepts decimal, 0x hex and leading-0 octal. Empty text, trailing characters and values
// out of [lo, hi] are rejected: "0x10" gives 16, "10ms" fails.
bool parseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 0);
    if (!text[0] || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// Returns false (after printing why) on a bad command line.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // next is null for the last argument.
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // The next argument is consumed only when it parses. Otherwise the error names the option
        // and its range.
        auto intArg = [&](int lo, int hi, int& out) {
            if (!next || !parseInt(next, lo, hi, out)) {
                std::fprintf(stderr, "zx417-sim: %s needs a number from %d to %d\n", a.c_str(), lo,
                             hi);
                return false;
            }
            ++i;
            return true;
        };
        int v = 0;
        if (a == "--pty") {
            o.pty = true;
        } else if (a == "--tcp" && next) {
            o.tcpAddress = next;
            ++i;
        } else if (a == "--udp") {
            o.udp = true;
        } else if (a == "--port") {
            if (!intArg(1, 65535, o.port)) return false;
        } else if (a == "--unit") {
            if (!intArg(1, 254, o.unit)) return false;
        } else if (a == "--lock" && next) {
            o.lock = next;
            ++i;
        } else if (a == "--frames") {
            o.frames = true;
        } else if (a == "--drop-all") {
            o.faults.dropAll = true;
        } else if (a == "--drop-nth") {
            if (!intArg(1, 1 << 30, o.faults.dropNth)) return false;
        } else if (a == "--drop-code") {
            if (!intArg(0, 255, v)) return false;
            // Repeatable: each --drop-code adds one code to a set.
            o.faults.dropReplyCodes.insert(std::uint8_t(v));
        } else if (a == "--drop-percent") {
            if (!intArg(0, 100, o.faults.dropPercent)) return false;
        } else if (a == "--seed") {
            if (!intArg(0, 1 << 30, v)) return false;
            o.faults.seed = std::uint32_t(v);
        } else if (a == "--delay") {
            if (!intArg(0, 60000, o.faults.delayMs)) return false;
        } else if (a == "--duplicate") {
            o.faults.duplicate = true;
        } else if (a == "--garbage") {
            // --garbage takes no value; it always uses these fixed bytes.
            o.faults.garbage = {0x55, 0xAA, 0x00, 0xFF};
        } else if (a == "--wrong-unit") {
            if (!intArg(0, 255, v)) return false;
            o.faults.replyUnitId = std::uint8_t(v);
        } else if (a == "--identify" && next) {
            o.faults.identifyText = next;
            ++i;
        } else if (a == "--close-after") {
            if (!intArg(1, 1 << 30, o.faults.closeAfterFrames)) return false;
        } else {
            // --help also returns false, so it exits with status 2 like an error.
            std::fputs(Usage, a == "--help" ? stdout : stderr);
            return false;
        }
    }
    // At least one transport is needed, and --udp needs the --tcp address because discovery is
    // answered from it.
    if ((!o.pty && o.tcpAddress.empty()) || (o.udp && o.tcpAddress.empty())) {
        std::fputs(Usage, stderr);
        return false;
    }
    return true;
}

// Prints the log entries after the first `printed` ones, one line each, and returns how many
// the log holds. A log that was cut at its size limit loses lines: meant for short runs.
std::size_t printFrames(const SimProcessor& processor, std::size_t printed) {
    // The whole log is copied on every tick, so the cost grows with the log.
    const std::vector<SimLogEntry> log = processor.log();
    for (std::size_t i = printed; i < log.size(); ++i) {
        const SimLogEntry& e = log[i];
        // Each line is: frame, unit, code, then the payload as unbroken hex.
        std::printf("frame %02x %02x ", unsigned(e.unitId), unsigned(e.code));
        for (std::uint8_t b : e.payload)
            std::printf("%02x", unsigned(b));
        std::printf("\n");
    }
    std::fflush(stdout);
    return log.size();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // Exit status is 2 for a bad command line and 1 when a server fails to start.
    if (!parse(argc, argv, options)) return 2;

    // Block the stop signals before any thread starts, so only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The server threads inherit this mask. Without it, SIGINT would kill the process before the
    // servers stop and the summary is printed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SimProcessor processor(std::uint8_t(options.unit));
    if (!options.lock.empty()) processor.setLock(true, options.lock);
    processor.setFaults(options.faults);

    std::unique_ptr<SimPtyServer> pty;
    std::unique_ptr<SimTcpServer> tcp;
    std::unique_ptr<SimUdpResponder> udp;
    if (options.pty) {
        pty = std::make_unique<SimPtyServer>(processor);
        if (!pty->start()) {
            std::fprintf(stderr, "zx417-sim: %s\n", pty->errorString().c_str());
            return 1;
        }
        // Each address line lets a driver find where to connect.
        std::printf("pty %s\n", pty->slavePath().c_str());
    }
    if (!options.tcpAddress.empty()) {
        tcp = std::make_unique<SimTcpServer>(processor);
        if (!tcp->start(options.tcpAddress, std::uint16_t(options.port))) {
            std::fprintf(stderr, "zx417-sim: %s\n", tcp->errorString().c_str());
            return 1;
        }
        std::printf("tcp %s:%u\n", options.tcpAddress.c_str(), unsigned(tcp->port()));
    }
    if (options.udp) {
        udp = std::make_unique<SimUdpResponder>(processor);
        if (!udp->start(options.tcpAddress)) {
            std::fprintf(stderr, "zx417-sim: %s\n", udp->errorString().c_str());
            return 1;
        }
        std::printf("udp %s:%u answering from %s\n",
                    SimUdpResponder::broadcastFor(options.tcpAddress).c_str(),
                    unsigned(SimUdpResponder::DiscoveryPort), options.tcpAddress.c_str());
    }
    // stdout is fully buffered when it is a pipe; flushing lets a driver read the address lines
    // before the program starts waiting.
    std::fflush(stdout);

    if (options.frames) {
        // Wake every 20 ms to print what arrived, until a stop signal comes.
        const timespec tick{0, 20'000'000};
        std::size_t printed = 0;
        // sigtimedwait returns -1 on a timeout and the signal number when a stop signal arrives,
        // which ends the loop.
        while (sigtimedwait(&stopSignals, nullptr, &tick) < 0)
            printed = printFrames(processor, printed);
        // A last pass picks up frames that arrived since the final tick.
        printFrames(processor, printed);
    } else {
        int sig = 0;
        sigwait(&stopSignals, &sig);
    }
    // The servers stop before the counters are read, in reverse order of starting, so no frame
    // arrives in between.
    if (udp) udp->stop();
    if (tcp) tcp->stop();
    if (pty) pty->stop();
    const SimCounters c = processor.counters();
    std::fprintf(stderr, "zx417-sim: stopped; %d frames received, %d replies sent, %d dropped\n",
                 c.framesReceived, c.repliesSent, c.repliesDropped);
    return 0;
}
