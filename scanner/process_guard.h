#pragma once

namespace tessaly::scanner {

// Bounds the process for untrusted input before anything is read: address space, CPU time just
// over the client's time limit, no core dumps, and a fatal fault or the CPU limit ending the run
// with the failure exit code instead of a signal. Also keeps the engine on this one thread.
void guardProcess();

// Lets nothing interrupt the writing of a finished result.
void holdCpuLimitSignal();

} // namespace tessaly::scanner
