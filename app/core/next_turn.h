#pragma once

#include "app/core/serial_work.h"

#include <coroutine>

namespace tessaly::async {

// `co_await async::NextTurn{}` goes on from a later turn of the event loop: detached work that
// would otherwise run inside its starter until its first real wait lets the starter finish first.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { detail::resumeLater(handle); }
    void await_resume() const noexcept {}
};

} // namespace tessaly::async
