#pragma once

namespace tessaly::http {

// The requests the process's transports have sent and not yet seen end. A teardown waits for
// none before it takes away what their handlers reach: a request still in flight keeps its
// network manager, and that manager's worker thread, past the application.
int requestsInFlight();

} // namespace tessaly::http
