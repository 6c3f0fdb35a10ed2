#pragma once

#include <QByteArray>

#include <functional>

struct _http_s;

namespace print {

class CupsLibrary;
class LoginPrompt;
class StopSignal;

// The print server's logins, for the requests of one CupsScheduler. libcups asks for a
// password through a callback of its calling thread (cupsSetPasswordCB2) from inside
// cupsDoAuthentication, which it calls itself on a refusal it reads, and which the scheduler
// calls on one it reads itself. The callback is set for the length of each request (see
// Scope), so that libcups' own terminal prompt never runs, and it asks the LoginPrompt, if
// any, at most kLoginAttempts times a request. Kerberos needs no callback: libcups answers
// "Negotiate" itself where it has a ticket.
//
// The password is held only until libcups has taken it, and is never written or logged.
class SchedulerLogin final
{
public:
    explicit SchedulerLogin(const StopSignal &stop);
    ~SchedulerLogin();
    SchedulerLogin(const SchedulerLogin &) = delete;
    SchedulerLogin &operator=(const SchedulerLogin &) = delete;

    // nullptr: nobody to ask; a request that needs a login fails, naming the server and CUPS_USER.
    void setPrompt(LoginPrompt *prompt);
    // Called once the user has answered, so that the time spent answering is not the scheduler's.
    void setAnswered(std::function<void()> answered);
    // From now on, on this thread, libcups asks nobody for a password (a printer asked
    // directly gets none).
    static void askNobody(const CupsLibrary &cups);

    // For one request, on its thread: its login attempts are counted afresh, and the password
    // callback is ours until the request ends.
    class Scope final
    {
    public:
        Scope(SchedulerLogin &login, const CupsLibrary &cups);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        SchedulerLogin &m_login;
    };

    // The scheduler refused a request for want of a login (HTTP 401): sets the credentials for
    // sending it again through libcups, or throws print::PrintFailure when there are none.
    void authenticate(_http_s *http, const char *resource);
    // After a failed request: throws the failure in words when it was for want of a login.
    void throwIfRefused() const;

private:
    enum class Refusal { None, NoPrompt, Cancelled, Stopped, NotAccepted };

    static const char *password(const char *prompt, _http_s *http, const char *method,
                                const char *resource, void *login);
    static const char *noPassword(const char *prompt, _http_s *http, const char *method,
                                  const char *resource, void *login);
    const char *ask(const char *resource);
    QByteArray server() const;
    void forgetPassword();

    const StopSignal &m_stop;
    LoginPrompt *m_prompt = nullptr;
    std::function<void()> m_answered;
    const CupsLibrary *m_cups = nullptr; // during a request
    int m_asked = 0;
    Refusal m_refusal = Refusal::None;
    QByteArray m_user;     // the user the refusal is about
    QByteArray m_password; // until libcups has taken it
};

} // namespace print
