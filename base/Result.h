#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// How every library reports a failure: a code of its own enum class, which a caller branches on,
// and a text in plain words, which a program may show or log. The codes live next to the
// operations that produce them; the programs turn them into their messages, each at one place.
// The text is the library's own string type: std::string below Qt, QString in Qt's libraries.
namespace base {

template <typename Code>
concept FailureCode = std::is_enum_v<Code>;

// A failure: a code a caller can branch on, and the words that explain it.
template <FailureCode Code, typename Text = std::string>
struct Failure final
{
    Code code;
    Text text;

    friend bool operator==(const Failure &, const Failure &) = default;
};

// What an operation gives: its value, or the failure that kept it from one. Asking a failed
// result for its value, or a good one for its failure, throws std::bad_variant_access.
template <typename T, FailureCode Code, typename Text = std::string>
class [[nodiscard]] Result final
{
public:
    using FailureType = Failure<Code, Text>;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(FailureType failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }

    const FailureType &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, FailureType> m_state;
};

// An operation that gives nothing but whether it succeeded: a default-made one is a success.
// Asking a good one for its failure throws std::bad_optional_access.
template <FailureCode Code, typename Text>
class [[nodiscard]] Result<void, Code, Text> final
{
public:
    using FailureType = Failure<Code, Text>;

    Result() = default;
    Result(FailureType failure) : m_failure(std::move(failure)) {}

    bool ok() const noexcept { return !m_failure; }
    explicit operator bool() const noexcept { return ok(); }

    const FailureType &failure() const { return m_failure.value(); }

private:
    std::optional<FailureType> m_failure;
};

template <FailureCode Code, typename Text = std::string>
using Outcome = Result<void, Code, Text>;

} // namespace base
