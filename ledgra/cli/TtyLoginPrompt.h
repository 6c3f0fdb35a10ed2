#pragma once

#include "base/UniqueFd.h"
#include "print/core/LoginPrompt.h"

namespace ledgra {

// The command line's LoginPrompt: asks for the print server's password on the process's
// terminal (/dev/tty, not echoed), for the user libcups would send (CUPS_USER, else the login
// name). With no terminal, or from the background (where reading it would stop the whole
// process), nothing can be asked, and a request that needs a login fails saying so.
// An empty line or end of input cancels.
class TtyLoginPrompt final : public print::LoginPrompt
{
public:
    TtyLoginPrompt();
    ~TtyLoginPrompt() override;
    TtyLoginPrompt(const TtyLoginPrompt &) = delete;
    TtyLoginPrompt &operator=(const TtyLoginPrompt &) = delete;

    bool canAsk() const override;
    std::optional<print::Login> ask(const print::LoginQuestion &question, const print::StopSignal &stop) override;

private:
    bool say(const QByteArray &text) const;

    base::UniqueFd m_terminal;
};

} // namespace ledgra
