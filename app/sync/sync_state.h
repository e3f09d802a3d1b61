#pragma once

namespace tessaly::sync {

// What the outbox publishes at the start and end of each call to the gateway. Both fields are
// always 0 for now; listeners only learn that a call started or ended.
struct SyncActivity {
    int inFlight = 0;
    int queued = 0;
};

// Outcome of the outbox's last call to the gateway in this run.
enum class SyncReachability {
    unknown,  // no call yet
    online,   // the last call succeeded
    offline,  // the last call failed without any answer from the gateway
    rejected, // the last call was answered with an error, or the outbox refused it
};

} // namespace tessaly::sync
