// Routines: C++20 coroutines owned by a behaviour. A routine runs at once up to its
// first wait, then resumes from the frame loop. Waits:
//   co_await WaitForSeconds(s)          scaled time; never resumes in the frame it started
//   co_await WaitForSecondsRealtime(s)  unscaled real time
//   co_await NextFrame()                the routine step of the next frame
//   co_await EndOfFrame()               after rendering of this frame
//   co_await NextFixedStep()            after the next fixed step (not at time scale 0)
//   co_await WaitUntil(fn) / WaitWhile(fn)  checked once per frame from the next frame
//   co_await SomeRoutine()              runs the child now; resumes when it has finished
//   co_await operation                  anything with IsDone() (scene loads, web requests)
// A wait shorter than a frame lasts one frame. Routines stop when their object is
// deactivated or their behaviour destroyed, and do not restart on re-activation;
// disabling the behaviour does not stop them.
// g++ 12 destroys a temporary that lives across a suspension point twice (the
// temporaries of a `co_await` operand). Temporaries that own something, such as a
// lambda capturing a std::shared_ptr or a std::string by value, or a long std::string
// argument, then free it twice. Give such an awaiter a name first:
//     auto ready = WaitUntil([shared] { return shared->done; });
//     co_await ready;
// Waits on plain values (seconds, frames) and predicates capturing only pointers or
// references are safe written inline.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "engine/core/object.h"

namespace tw {

struct RoutineHandle {
    uint64_t id = 0;
    bool IsNull() const { return id == 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

struct WaitRequest {
    enum Kind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, FixedStep, Until, Child };
    Kind kind = None;
    double seconds = 0;
    std::function<bool()> predicate;
    RoutineHandle child;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool Valid() const { return bool(h_); }

    // Awaiting a routine starts it as a child of the current routine's owner.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter WaitForSeconds(double s) { return {{WaitRequest::Seconds, s, {}, {}}}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) { return {{WaitRequest::RealSeconds, s, {}, {}}}; }
inline detail::WaitAwaiter NextFrame() { return {{WaitRequest::NextFrame, 0, {}, {}}}; }
inline detail::WaitAwaiter EndOfFrame() { return {{WaitRequest::EndOfFrame, 0, {}, {}}}; }
inline detail::WaitAwaiter NextFixedStep() { return {{WaitRequest::FixedStep, 0, {}, {}}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> f) { return {{WaitRequest::Until, 0, std::move(f), {}}}; }
inline detail::WaitAwaiter WaitWhile(std::function<bool()> f) {
    return {{WaitRequest::Until, 0, [f = std::move(f)] { return !f(); }, {}}};
}
// Waits for anything with a const IsDone() (async operations, web requests) that
// outlives the wait.
template <class Op>
detail::WaitAwaiter WaitFor(const Op& op) {
    return WaitUntil([&op] { return op.IsDone(); });
}

}  // namespace tw
