#pragma once

#include "print/core/LoginPrompt.h"

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace print {

// The window's LoginPrompt: the login dialog of ours, shown on the window's thread while the
// print thread waits for the answer (or for the requests to be given up, which closes the
// dialog). A login the user asks to remember is kept in memory for the program's run, and
// given without asking until the server refuses it.
class WindowLoginPrompt final : public LoginPrompt
{
public:
    // Shows the dialog through queued calls to `owner`, an object of the window's thread; once
    // `owner` is gone, nothing can be asked. `window` gives the window the dialog opens over (none
    // when not given or null), asked on the window's thread as it opens. Made on the window's
    // thread.
    explicit WindowLoginPrompt(QObject &owner, std::function<QWidget *()> window = {});
    ~WindowLoginPrompt() override;
    WindowLoginPrompt(const WindowLoginPrompt &) = delete;
    WindowLoginPrompt &operator=(const WindowLoginPrompt &) = delete;

    bool canAsk() const override;
    std::optional<Login> ask(const LoginQuestion &question, const StopSignal &stop) override;

private:
    struct Shared;
    struct Asking;
    std::shared_ptr<Shared> m_shared;
};

} // namespace print
