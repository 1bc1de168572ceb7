#include "tests/sim/SimSession.h"

std::vector<SimOutput> SimSession::receive(std::span<const std::uint8_t> bytes) {
    std::vector<SimOutput> out;
    for (const BSTM& frame : splitter_.push(bytes)) {
        if (closeRequested_) break;
        std::vector<SimOutput> replies = processor_.handleFrame(frame);
        out.insert(out.end(), std::make_move_iterator(replies.begin()),
                   std::make_move_iterator(replies.end()));
        ++frames_;
        const int closeAfter = processor_.faults().closeAfterFrames;
        if (closeAfter > 0 && frames_ >= closeAfter) closeRequested_ = true;
    }
    return out;
}
