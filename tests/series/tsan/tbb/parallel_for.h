#pragma once
// The parallel loops of the ThreadSanitizer build. The system's task scheduler library is not
// instrumented, so the sanitizer cannot see that a loop's iterations finish before the loop
// returns, and reports every later use of what they wrote. Here the same calls run their
// iterations on plain threads started and joined by the loop, which the sanitizer follows; the
// iterations still run at once, so races between them are found. A loop inside an iteration
// runs on its thread.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace tbb {

template <typename Value>
class blocked_range {
public:
    using const_iterator = Value;

    blocked_range(Value begin, Value end, std::size_t grainsize = 1)
        : m_begin(begin), m_end(end), m_grainsize(std::max<std::size_t>(1, grainsize))
    {
    }
    Value begin() const { return m_begin; }
    Value end() const { return m_end; }
    std::size_t size() const { return m_end > m_begin ? std::size_t(m_end - m_begin) : 0; }
    bool empty() const { return size() == 0; }
    std::size_t grainsize() const { return m_grainsize; }

private:
    Value m_begin;
    Value m_end;
    std::size_t m_grainsize;
};

class simple_partitioner {};
class auto_partitioner {};
class static_partitioner {};

namespace detail {

inline thread_local bool t_inLoop = false;
// The concurrency of the arena the calling thread runs in (eight outside any arena).
inline thread_local int t_concurrency = 8;

// task(i) for every i below count, on as many threads as the concurrency reported.
template <typename Task>
void RunTasks(std::size_t count, const Task& task)
{
    if (t_inLoop || count < 2 || t_concurrency < 2) {
        for (std::size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    const std::size_t threads = std::min<std::size_t>(count, std::size_t(t_concurrency));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        t_inLoop = true;
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            task(i);
        t_inLoop = false;
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace detail

template <typename Index, typename Body>
void parallel_for(Index first, Index last, const Body& body)
{
    if (last > first)
        detail::RunTasks(std::size_t(last - first), [&](std::size_t i) { body(Index(first + Index(i))); });
}

template <typename Value, typename Body>
void parallel_for(const blocked_range<Value>& range, const Body& body)
{
    const std::size_t grain = range.grainsize();
    detail::RunTasks((range.size() + grain - 1) / grain, [&](std::size_t chunk) {
        const Value begin = Value(range.begin() + Value(chunk * grain));
        const Value end = Value(std::min<std::size_t>(chunk * grain + grain, range.size()) + range.begin());
        body(blocked_range<Value>(begin, end, grain));
    });
}

template <typename Value, typename Body, typename Partitioner>
void parallel_for(const blocked_range<Value>& range, const Body& body, const Partitioner&)
{
    parallel_for(range, body);
}

// An arena limits the loops run through execute() to its concurrency.
class task_arena {
public:
    static constexpr int automatic = -1;

    explicit task_arena(int max_concurrency = automatic, unsigned = 1)
        : m_concurrency(max_concurrency > 0 ? std::min(max_concurrency, 8) : 8)
    {
    }
    int max_concurrency() const { return m_concurrency; }

    template <typename Function>
    auto execute(const Function& function)
    {
        struct Entered {
            int saved = detail::t_concurrency;
            ~Entered() { detail::t_concurrency = saved; }
        } entered;
        detail::t_concurrency = m_concurrency;
        return function();
    }

private:
    int m_concurrency;
};

namespace this_task_arena {

inline int max_concurrency()
{
    return detail::t_concurrency;
}

template <typename Function>
auto isolate(const Function& function)
{
    return function();
}

} // namespace this_task_arena

} // namespace tbb
