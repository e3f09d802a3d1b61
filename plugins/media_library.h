#pragma once

#include <QFuture>
#include <QString>
#include <optional>

namespace tessaly::plugins {

// The media player library (libmpv), loaded once for the whole run. Loading it pulls in a few
// hundred shared libraries, so the host starts it on a worker thread as early as it can.
//
// Starts the load on the worker; returns at once, and does nothing the second time. With
// TESSALY_MEDIA_LOAD=inline in the environment it does nothing at all, so the load happens on
// the thread that first asks for it (the start-up benchmark compares the two).
void startLoadingMediaLibrary();

// Finishes with the library's client API version ("2.0"), or nothing when the library is not on
// this machine; never fails. Loads on the calling thread when nothing started the load before.
QFuture<std::optional<QString>> mediaLibraryLoaded();

} // namespace tessaly::plugins
