#pragma once

#include <QString>

#include <optional>

namespace print {

class StopSignal;

// How often a print server's login is asked for, for one request, before the request fails.
inline constexpr int kLoginAttempts = 3;

// What the print server asks a login for.
struct LoginQuestion
{
    QString server;   // the server as the user knows it: "host" or "host:port"
    QString resource; // what the request was for, such as "/printers/office"
    QString user;     // the user name to start from: libcups' user (CUPS_USER, else the login name)
    int attempt = 1;  // 1 to kLoginAttempts
    bool lastWasWrong = false; // the server refused the login given last
};

// A user name and password. Kept in memory only, never written anywhere.
struct Login
{
    QString user;
    QString password;
    bool remember = false; // "Remember for this session": kept for the program's run
};

// Asks the user for a login to the print server. Called on the print thread, which waits for
// the answer; an implementation returns at the latest once `stop` says the waiting is over
// (see loginGivenUp), with no login.
class LoginPrompt
{
public:
    virtual ~LoginPrompt() = default;

    // Whether a login can be asked for at all now (a command line with no terminal cannot);
    // when not, a request that needs one fails with a message naming the server and CUPS_USER.
    virtual bool canAsk() const { return true; }
    // The login given, or none when the user cancelled or the waiting was given up.
    virtual std::optional<Login> ask(const LoginQuestion &question, const StopSignal &stop) = 0;
};

// Whether a prompt waiting for the user is to give up: the requests are stopped, or the
// program is quitting (nobody is left to answer).
bool loginGivenUp(const StopSignal &stop);

} // namespace print
