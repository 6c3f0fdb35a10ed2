#include "print/ui/WindowLoginPrompt.h"

#include "print/ui/LoginDialog.h"

#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace print {
namespace {

// How often the print thread looks whether its waiting was given up, while the user types.
constexpr std::chrono::milliseconds kStopPoll{50};

} // namespace

// What the prompt shares with the window's thread, which may outlive either side.
struct WindowLoginPrompt::Shared
{
    std::mutex mutex;
    QObject *owner = nullptr;               // cleared, under the mutex, as it goes
    std::function<QWidget *()> window;       // on the window's thread only
    std::map<QString, Login> remembered;     // by server

    // Runs `call` on the owner's thread, unless the owner is gone.
    template <typename Call>
    bool post(Call call)
    {
        const std::lock_guard lock(mutex);
        if (!owner)
            return false;
        QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
        return true;
    }
};

// One question in the dialog.
struct WindowLoginPrompt::Asking
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;
    std::optional<Login> login;
    QPointer<LoginDialog> dialog; // on the window's thread only
};

WindowLoginPrompt::WindowLoginPrompt(QObject &owner, std::function<QWidget *()> window)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->owner = &owner;
    m_shared->window = std::move(window);
    // Emitted before the owner's posted calls are dropped, so none can reach it after this.
    QObject::connect(&owner, &QObject::destroyed, [shared = m_shared] {
        const std::lock_guard lock(shared->mutex);
        shared->owner = nullptr;
    });
}

WindowLoginPrompt::~WindowLoginPrompt() = default;

bool WindowLoginPrompt::canAsk() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->owner != nullptr;
}

std::optional<Login> WindowLoginPrompt::ask(const LoginQuestion &question, const StopSignal &stop)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        const auto remembered = m_shared->remembered.find(question.server);
        if (remembered != m_shared->remembered.end()) {
            // A remembered login refused now is forgotten, and the user asked.
            if (!question.lastWasWrong)
                return remembered->second;
            m_shared->remembered.erase(remembered);
        }
    }

    auto asking = std::make_shared<Asking>();
    const bool shown = m_shared->post([asking, question, shared = m_shared] {
        {
            const std::lock_guard lock(asking->mutex);
            if (asking->abandoned)
                return;
        }
        // Over the window the owner names, never whichever happens to be active: as the print
        // dialog opens or closes, that may be the window behind it, or none.
        auto *dialog = new LoginDialog(question, shared->window ? shared->window() : nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        asking->dialog = dialog;
        QObject::connect(dialog, &QDialog::finished, dialog, [asking, dialog](int result) {
            const std::lock_guard lock(asking->mutex);
            if (result == QDialog::Accepted)
                asking->login = dialog->takeLogin();
            asking->done = true;
            asking->answered.notify_all();
        });
        dialog->open(); // window-modal, with no event loop of its own
    });
    if (!shown)
        return std::nullopt;

    std::unique_lock lock(asking->mutex);
    while (!asking->done) {
        if (loginGivenUp(stop)) {
            asking->abandoned = true;
            lock.unlock();
            m_shared->post([asking] {
                if (asking->dialog)
                    asking->dialog->reject();
            });
            return std::nullopt;
        }
        asking->answered.wait_for(lock, kStopPoll);
    }
    std::optional<Login> login = std::move(asking->login);
    if (login && login->remember) {
        const std::lock_guard rememberLock(m_shared->mutex);
        m_shared->remembered[question.server] = *login;
    }
    return login;
}

} // namespace print
