// Timed routines: C++20 coroutines owned by a component.
//   bp::Routine Splash::Run() { co_await bp::WaitForSeconds{2.f}; ...; co_await bp::NextFrame{}; }
//   StartCoroutine(Run());
// Game-time waits stop while the time scale is 0; real-time waits do not. A routine
// ends with its owner (destroy or StopAllCoroutines); resumption is always on the main
// thread, from the World's frame.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace bp {

enum class WaitKind { NextFrame, GameSeconds, RealSeconds };

struct WaitRequest {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest req;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = req; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (scaled; frozen while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::GameSeconds, seconds}}; }
};
// Waits this many seconds of unscaled time.
struct WaitForSecondsRealtime {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::RealSeconds, seconds}}; }
};
// Waits until the next frame's routine pass.
struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::NextFrame, 0}}; }
};

}  // namespace bp
