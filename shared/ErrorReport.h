#pragma once

#include <exception>
#include <type_traits>
#include <utility>

class QString;

namespace shared {

// The default error report: the message with a full stop appended, in a critical box titled with
// the application's display name. The event loop goes on afterwards.
void showErrorReport(const QString &message);

// Reports the exception currently being handled; for use inside a catch block only.
void reportCurrentException() noexcept;

// Wraps an event handler so that no exception crosses Qt's event dispatch: every handler of the
// programs is connected through this, and what it throws ends in the default error report.
template <typename Handler>
auto guarded(Handler handler)
{
    return [handler = std::move(handler)](auto &&...args) mutable {
        try {
            // A handler may ignore the signal's arguments, as most do.
            if constexpr (std::is_invocable_v<Handler &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (...) {
            reportCurrentException();
        }
    };
}

} // namespace shared
