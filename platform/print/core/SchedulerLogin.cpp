/*
 * Supplies libcups with a user name and password while one request runs, and remembers why it
 * could not. A Scope has to be alive first: it sets m_cups, which the code below uses without a
 * check. Within the request libcups calls password(), which passes on to ask(); that returns the
 * password or records a Refusal. Since a callback can only return nullptr, the reason is kept in
 * m_refusal until throwIfRefused() turns it into a PrintFailure, directly or through
 * authenticate().
 */
#include "print/core/SchedulerLogin.h"

#include "print/core/CupsLibrary.h"
#include "print/core/LoginPrompt.h"
#include "print/core/PrintError.h"
#include "print/core/StopSignal.h"

#include <string>

namespace print {
namespace {

constexpr int kIppPort = 631;

// Overwrites what held a password before the memory goes back to the heap.
void wipe(QByteArray &bytes)
{
    // Filling comes first, because clear() lets go of the buffer and nothing would be left to
    // overwrite.
    bytes.fill('\0');
    bytes.clear();
}

void wipe(QString &text)
{
    text.fill(QChar(u'\0'));
    text.clear();
}

} // namespace

bool loginGivenUp(const StopSignal &stop)
{
    return stop.stopRequested();
}

SchedulerLogin::SchedulerLogin(const StopSignal &stop)
    : m_stop(stop)
{
}

SchedulerLogin::~SchedulerLogin()
{
    forgetPassword();
}

void SchedulerLogin::setPrompt(LoginPrompt *prompt)
{
    m_prompt = prompt;
}

void SchedulerLogin::setAnswered(std::function<void()> answered)
{
    m_answered = std::move(answered);
}

void SchedulerLogin::askNobody(const CupsLibrary &cups)
{
    cups.cupsSetPasswordCB2(&SchedulerLogin::noPassword, nullptr);
}

SchedulerLogin::Scope::Scope(SchedulerLogin &login, const CupsLibrary &cups)
    : m_login(login)
{
    m_login.m_cups = &cups;
    m_login.m_asked = 0;
    // A refusal left from the request before would otherwise make throwIfRefused() blame this one
    // for it.
    m_login.m_refusal = Refusal::None;
    cups.cupsSetPasswordCB2(&SchedulerLogin::password, &login);
}

SchedulerLogin::Scope::~Scope()
{
    // Between requests the callback still never reads a terminal, and points at nothing
    // that may be gone by the next call.
    m_login.m_cups->cupsSetPasswordCB2(&SchedulerLogin::noPassword, nullptr);
    m_login.forgetPassword();
    m_login.m_cups = nullptr;
}

const char *SchedulerLogin::password(const char *, _http_s *, const char *, const char *resource, void *login)
{
    return static_cast<SchedulerLogin *>(login)->ask(resource);
}

const char *SchedulerLogin::noPassword(const char *, _http_s *, const char *, const char *, void *)
{
    return nullptr;
}

QByteArray SchedulerLogin::server() const
{
    // A name that starts with a slash is a socket's path and is shown as localhost. Otherwise the
    // port is added unless it is 631: "host" on port 8631 becomes "host:8631".
    const QByteArray name = m_cups->cupsServer();
    if (name.startsWith('/'))
        return "localhost";
    const int port = m_cups->ippPort();
    return port == kIppPort ? name : name + ':' + QByteArray::number(port);
}

const char *SchedulerLogin::ask(const char *resource)
{
    forgetPassword();
    // Set ahead of the early returns, whose failure messages name this user.
    m_user = m_cups->cupsUser();
    if (!m_prompt || !m_prompt->canAsk()) {
        m_refusal = Refusal::NoPrompt;
        return nullptr;
    }
    // libcups sends a refused password once more before it asks again.
    if (++m_asked > kLoginAttempts) {
        m_refusal = Refusal::NotAccepted;
        return nullptr;
    }
    const LoginQuestion question{QString::fromUtf8(server()), QString::fromUtf8(resource ? resource : "/"),
                                 QString::fromUtf8(m_user), m_asked, m_asked > 1};
    std::optional<Login> login = m_prompt->ask(question, m_stop);
    // Called for a cancelled prompt too, since the waiting is over either way.
    if (m_answered)
        m_answered();
    if (!login) {
        m_refusal = loginGivenUp(m_stop) ? Refusal::Stopped : Refusal::Cancelled;
        return nullptr;
    }
    m_user = login->user.toUtf8();
    // libcups sends the user it holds, on this thread, with the password.
    m_cups->cupsSetUser(m_user.constData());
    // Kept in a member because libcups reads the returned pointer after this function has ended;
    // the next ask() or the end of the Scope wipes it.
    m_password = login->password.toUtf8();
    wipe(login->password);
    return m_password.constData();
}

void SchedulerLogin::forgetPassword()
{
    wipe(m_password);
}

void SchedulerLogin::authenticate(_http_s *http, const char *resource)
{
    if (m_cups->cupsDoAuthentication(http, "POST", resource) == 0)
        return;
    // The callback may have run inside cupsDoAuthentication, so its recorded reason goes first;
    // the general message below is for a refusal without one.
    throwIfRefused();
    throw PrintFailure(PrintError::NeedsLogin,
                       "The print server " + server().toStdString() + " refused the request (Unauthorized)");
}

void SchedulerLogin::throwIfRefused() const
{
    switch (m_refusal) {
    case Refusal::None:
        return;
    case Refusal::Cancelled:
        throw PrintFailure(PrintError::LoginCancelled, kLoginCancelled);
    case Refusal::Stopped:
        throw PrintFailure(PrintError::LoginStopped, kPrintingStopped);
    case Refusal::NoPrompt:
        throw PrintFailure(PrintError::NoLoginPrompt,
                           "The print server " + server().toStdString() + " needs the password of user "
                               + m_user.toStdString()
                               + ", and there is no terminal to ask for it (CUPS_USER names another user)");
    case Refusal::NotAccepted:
        throw PrintFailure(PrintError::LoginNotAccepted, "The print server " + server().toStdString()
                                                             + " did not accept the login of user " + m_user.toStdString());
    }
}

} // namespace print
