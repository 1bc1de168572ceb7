#pragma once
// The start states of the receive target, as its first input byte chooses them; the seed
// writer makes a stream for each.
#include <cstdint>

enum StartState : std::uint8_t {
    Idle,
    Offline,
    Connecting,
    RecallRunning,
    StoreRunning,
    UploadRunning,
    DownloadRunning,
    PresetStreamRunning,
    UnlockPromptPending,
    RereadRunning,
    StateCount
};
