#pragma once
// The edits a recording sink was handed (CommandSink::SendEdit): one record per call, holding
// its frames in order. Each recorded frame carries `edit`, the number of the SendEdit call it
// came in (counted from 1), or 0 when it was handed over alone (SendCommand).
#include <vector>

template <class Sent> std::vector<std::vector<Sent>> recordedEdits(const std::vector<Sent>& sent) {
    std::vector<std::vector<Sent>> edits;
    int last = 0;
    for (const Sent& s : sent) {
        if (s.edit == 0) continue;
        if (s.edit != last) edits.emplace_back();
        last = s.edit;
        edits.back().push_back(s);
    }
    return edits;
}
