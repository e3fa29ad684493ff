// When a progress value is worth a store write. The reader polls the store
// every 2.4 s at best, so values written more often than every 100 ms are
// never seen; each write is a database transaction, and per block or per
// frame those add up to a noticeable share of a job.
#pragma once

#include <chrono>

class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressThrottle(Clock::duration interval = std::chrono::milliseconds(100))
        : interval_(interval) {}

    // True when nothing was written yet or the interval has passed since the
    // last write.
    bool due() const { return !wrote_ || Clock::now() - last_ >= interval_; }

    void written() {
        wrote_ = true;
        last_ = Clock::now();
    }

private:
    Clock::duration interval_;
    Clock::time_point last_{};
    bool wrote_ = false;
};
