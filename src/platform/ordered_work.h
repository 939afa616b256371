#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tarvex {

// Work on many items split into pieces that a few threads do at once, handed back on the calling thread in the
// order of the items. `work(begin, end)` makes a piece's result from items [begin, end); it must touch nothing that
// another piece or the caller changes meanwhile (a database connection belongs to the calling thread alone). A
// piece that throws throws from next() when its turn comes; the pieces after it are then left undone. With `ahead`,
// no piece is begun more than that many pieces before the next one handed back, so that large results do not pile
// up while the caller is slow to take them.
template <typename Result>
class OrderedWork {
public:
    static constexpr size_t kMaxThreads = 8;
    static constexpr size_t kAnyNumberAhead = 0;

    OrderedWork(size_t count, size_t piece, std::function<Result(size_t, size_t)> work, size_t ahead = kAnyNumberAhead)
        : count_(count), piece_(std::max<size_t>(piece, 1)), work_(std::move(work)), ahead_(ahead) {
        const size_t pieces = (count_ + piece_ - 1) / piece_;
        slots_.resize(pieces);
        const size_t cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
        // A single piece is done by the calling thread itself, when it asks for it.
        const size_t threads = pieces > 1 ? std::min({pieces, kMaxThreads, cores}) : 0;
        threads_.reserve(threads);
        try {
            for (size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { run(); });
        } catch (...) {
            stop();
            throw;
        }
    }

    ~OrderedWork() { stop(); }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // The next piece's result in order; false once every piece has been handed back. After a piece has failed,
    // its failure again.
    bool next(Result& out) {
        if (failure_) std::rethrow_exception(failure_);
        if (taken_ == slots_.size()) return false;
        if (threads_.empty()) doPiece(taken_);
        Slot& slot = slots_[taken_];
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return slot.done; });
        ++taken_;
        if (ahead_ != kAnyNumberAhead) room_.notify_all();
        if (slot.failure) {
            stopped_ = true;
            failure_ = slot.failure;
            std::rethrow_exception(failure_);
        }
        out = std::move(*slot.result);
        slot.result.reset();
        return true;
    }

private:
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };

    void stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    void run() {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (ahead_ != kAnyNumberAhead)
                    room_.wait(lock, [&] { return stopped_ || claimed_ < taken_ + ahead_; });
                if (stopped_ || claimed_ == slots_.size()) return;
                index = claimed_++;
            }
            doPiece(index);
        }
    }

    void doPiece(size_t index) {
        const size_t begin = index * piece_;
        const size_t end = std::min(count_, begin + piece_);
        std::optional<Result> result;
        std::exception_ptr failure;
        try {
            result.emplace(work_(begin, end));
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            Slot& slot = slots_[index];
            slot.result = std::move(result);
            slot.failure = failure;
            slot.done = true;
        }
        done_.notify_all();
    }

    const size_t count_;
    const size_t piece_;
    const std::function<Result(size_t, size_t)> work_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    const size_t ahead_;
    std::condition_variable done_;
    std::condition_variable room_;  // a piece was handed back: one more may be begun
    size_t claimed_ = 0;  // pieces a thread has taken up
    size_t taken_ = 0;    // pieces handed back; written by the calling thread under the lock
    std::exception_ptr failure_;  // the failure next() threw; the calling thread's only
    bool stopped_ = false;
};

// Work on disjoint ranges of items side by side, returning once every piece is done; a piece's failure is thrown
// here, as from OrderedWork::next().
inline void InPieces(size_t count, size_t piece, const std::function<void(size_t, size_t)>& work) {
    OrderedWork<bool> pieces(count, piece, [&](size_t begin, size_t end) {
        work(begin, end);
        return true;
    });
    for (bool done = false; pieces.next(done);) {
    }
}

}  // namespace tarvex
