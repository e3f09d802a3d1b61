#pragma once

namespace tessaly::http {

// The requests the process's transports have sent and not yet seen end. A teardown waits for
// none before it takes away what their handlers reach: a request still in flight keeps its
// network manager, and that manager's worker thread, past the application.
int requestsInFlight();

// Aborts every request in flight from its own thread's event loop, where each then ends as
// cancelled: for a teardown that must not wait on a server that keeps a connection open.
void abortRequestsInFlight();

} // namespace tessaly::http
