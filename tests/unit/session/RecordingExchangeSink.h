#pragma once
// An ExchangeSink that records, in order, every frame handed to it (with the edit it came in)
// and every link setting and meter request: what the exchange asks of the link, with no link
// behind it.
#include "device/LCmd.h"
#include "session/DeviceExchange.h"
#include "tests/RecordedHandOver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class RecordingExchangeSink : public RecordingHandOver<ExchangeSink> {
public:
    struct Sent {
        std::uint8_t code;
        BSTM payload;
        int queueFlag;
        FrameChange operation; // the operation it is a step of (SendStep); number 0: none
        int edit;              // the SendEdit call it came in, counted from 1; 0: handed alone
        EditedChannel edited;  // the edit's: whose own frame its first is
    };
    std::vector<Sent> sent;
    // "frame 33", "timeout 10000", "retries 2", "poll pause 0", "meters start", "meters stop",
    // "meters pause", in the order they came.
    std::vector<std::string> log;
    bool bulk = false;
    std::uint8_t deviceId = 1;

    bool IsBulkUpdate() const override { return bulk; }
    std::uint8_t GetDeviceId() const override { return deviceId; }
    void SetLinkTimeout(int ms) override { log.push_back("timeout " + std::to_string(ms)); }
    void SetLinkRetries(int n) override { log.push_back("retries " + std::to_string(n)); }
    void SetLinkPollPause(std::uint8_t p) override {
        log.push_back("poll pause " + std::to_string(p));
    }
    void StartMeters() override { log.push_back("meters start"); }
    void StopMeters() override { log.push_back("meters stop"); }
    void PauseMeters() override { log.push_back("meters pause"); }
    // The link as a waiting chain sees it; without one (the default) the chain looks no further.
    // Each frame handed over gets the next ticket; the chain asks about the one it watches.
    std::optional<LinkWait> link;
    std::uint64_t LastHandedTicket() const override { return handed_; }
    mutable std::vector<std::uint64_t> asked; // the tickets the chain asked about, in order
    std::optional<LinkWait> LinkWaitFor(std::uint64_t ticket) const override {
        asked.push_back(ticket);
        return link;
    }
    void EndLinkUnanswered() override { log.push_back("link ends unanswered"); }

    std::vector<int> codes() const {
        std::vector<int> out;
        for (const Sent& s : sent)
            out.push_back(s.code);
        return out;
    }
    void record(const LCmd& frame, const HandOver& how) override {
        ++handed_;
        sent.push_back({frame.GetCommand(), frame.GetPayload(), how.queueFlag, how.operation,
                        how.edit, how.edited});
        log.push_back("frame " + std::to_string(frame.GetCommand()));
    }
    std::uint64_t handed_ = 0; // frames handed over: the last one's ticket
    void clear() {
        sent.clear();
        log.clear();
    }
};
