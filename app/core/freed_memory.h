#pragma once

namespace tessaly {

// Hands the free pages of the heap back to the system. The C library keeps what a burst of work
// freed (a sign-in's reads, parses and merges) for the process to reuse, and a screen left open
// all day would hold it as its own.
void returnFreedMemory();

} // namespace tessaly
