#include "install/core/CopySequence.h"

#include <cassert>
#include <coroutine>
#include <exception>
#include <utility>

namespace install {

// Each answer is written as one coroutine that reads like the loop it is: `co_yield` hands a step
// out and resumes at next(), `co_return` hands out the last one. The position is read and
// written between the steps, exactly where the loop does it.
struct CopySequence::Steps
{
    struct promise_type
    {
        // A member coroutine's promise is made with the object it runs for.
        explicit promise_type(CopySequence &sequence)
            : sequence(sequence)
        {
        }
        Steps get_return_object() { return Steps(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(CopyStep step) noexcept
        {
            sequence.m_step = step;
            return {};
        }
        void return_value(CopyStep step) noexcept { sequence.m_step = step; }
        void unhandled_exception() noexcept { std::terminate(); }

        CopySequence &sequence;
    };

    explicit Steps(std::coroutine_handle<promise_type> handle)
        : handle(handle)
    {
    }
    Steps(Steps &&other) noexcept
        : handle(std::exchange(other.handle, {}))
    {
    }
    ~Steps()
    {
        if (handle)
            handle.destroy();
    }

    std::coroutine_handle<promise_type> handle;
};

namespace {

using Kind = CopyStep::Kind;

constexpr CopyStep handleEvents{Kind::HandleEvents};
constexpr CopyStep finish{Kind::Finish};

} // namespace

CopySequence::CopySequence(CopyAnswer answer, int size, CopyPosition &position)
    : m_size(size)
    , m_position(position)
    , m_steps(std::make_unique<Steps>(start(answer)))
{
}

CopySequence::~CopySequence() = default;

CopySequence::Steps CopySequence::start(CopyAnswer answer)
{
    switch (answer) {
    case CopyAnswer::Install:
        return install();
    case CopyAnswer::Yes:
        return yes();
    case CopyAnswer::YesToAll:
        return yesToAll();
    case CopyAnswer::No:
        break;
    }
    return no();
}

CopyStep CopySequence::next()
{
    assert(m_step.kind != Kind::Check);
    if (!m_steps->handle.done())
        m_steps->handle.resume();
    return m_step;
}

CopyStep CopySequence::found(bool exists)
{
    assert(m_step.kind == Kind::Check);
    m_exists = exists;
    m_steps->handle.resume();
    return m_step;
}

// The file after the one numbered `number` (1-based) is in question now: the 1-based number goes
// first, then the 0-based one follows it from its own value.
void CopySequence::advance(int number)
{
    m_position.setOneBased(number + 1);
    m_position.setZeroBased(m_position.zeroBased() + 1);
}

// INSTALL: every file from the first, until one is already there; the question then comes for it.
CopySequence::Steps CopySequence::install()
{
    for (int p = 0; p < m_size; ++p) {
        co_yield handleEvents;
        co_yield {Kind::Check, p};
        if (m_exists) {
            co_yield {Kind::Show, p};
            m_position.setZeroBased(p);
            m_position.setOneBased(p + 1);
            co_return {Kind::Ask, p};
        }
        co_yield handleEvents;
        co_yield {Kind::Copy, p};
    }
    co_return finish;
}

// Yes: the file in question (1-based in the position), then each next one until one is there.
CopySequence::Steps CopySequence::yes()
{
    for (;;) {
        co_yield handleEvents;
        const int n = m_position.oneBased();
        co_yield handleEvents;
        co_yield {Kind::Copy, n - 1};
        if (n == m_size)
            co_return finish;
        advance(n);
        co_yield {Kind::Show, n};
        co_yield {Kind::Check, n};
        if (m_exists)
            co_return {Kind::Ask, n};
    }
}

// Yes to all: the file in question (0-based in the position) and every one after it, with no
// question; the position is advanced only once a file is copied.
CopySequence::Steps CopySequence::yesToAll()
{
    for (;;) {
        co_yield handleEvents;
        const int n = m_position.zeroBased() + 1;
        m_position.setOneBased(n);
        co_yield {Kind::Show, n - 1};
        co_yield handleEvents;
        co_yield {Kind::Copy, n - 1};
        m_position.setZeroBased(m_position.zeroBased() + 1);
        if (n == m_size)
            co_return finish;
    }
}

// No: the file in question stays as it is; the files after it are copied until one is there.
CopySequence::Steps CopySequence::no()
{
    if (m_position.zeroBased() == m_size - 1)
        co_return finish;
    m_position.setZeroBased(m_position.zeroBased() + 1);
    m_position.setOneBased(m_position.zeroBased() + 1);
    for (;;) {
        co_yield handleEvents;
        const int m = m_position.oneBased();
        co_yield {Kind::Show, m - 1};
        co_yield {Kind::Check, m - 1};
        if (m_exists)
            co_return {Kind::Ask, m - 1};
        co_yield handleEvents;
        co_yield {Kind::Copy, m - 1};
        if (m == m_size)
            co_return finish;
        advance(m);
    }
}

} // namespace install
