#pragma once

#include <QFuture>
#include <QString>
#include <optional>

namespace tessaly::plugins {

// The media player library (libmpv), loaded once for the whole run on a worker thread. Loading
// it pulls in a few hundred shared libraries while the dynamic loader holds its one lock, so a
// library the GUI thread opens meanwhile waits: the host starts the load after its first frame.
//
// Starts the load on the worker; returns at once, and does nothing the second time.
void startLoadingMediaLibrary();

// Finishes with the library's client API version ("2.0"), or nothing when the library is not on
// this machine; never fails. Starts the load on the worker when nobody did yet.
QFuture<std::optional<QString>> mediaLibraryLoaded();

// The same answer once somebody has started the load; starts nothing itself.
QFuture<std::optional<QString>> mediaLibraryLoadedLater();

// Waits for a started load to finish, and cancels the answer of a load nobody started, so every
// continuation on the answer has run (or been queued) by the time it returns. A library whose
// code such a continuation holds calls it before it is unloaded.
void settleMediaLibraryLoad();

} // namespace tessaly::plugins
