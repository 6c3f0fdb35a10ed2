#include "print/ui/LoginDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace print {
namespace {

QString messageFor(const LoginQuestion &question)
{
    QString text = QStringLiteral("The print server %1 needs a login to print.").arg(question.server);
    if (question.lastWasWrong) {
        text += QStringLiteral("\nThe user name or password was not accepted (try %1 of %2).")
                    .arg(question.attempt)
                    .arg(kLoginAttempts);
    }
    return text;
}

// Whether the window-modal `dialog` blocks `window`: one of the windows `window` belongs to (or
// itself) is one the dialog belongs to, as the toolkit decides it; never a window of the
// dialog's own, such as a menu.
bool blocks(const QWindow &dialog, const QWindow *window)
{
    if (!window || window == &dialog || dialog.isAncestorOf(window))
        return false;
    for (; window; window = window->transientParent()) {
        if (window->isAncestorOf(&dialog))
            return true;
    }
    return false;
}

} // namespace

LoginDialog::LoginDialog(const LoginQuestion &question, QWidget *parent)
    : QDialog(parent)
    , m_message(new QLabel(messageFor(question)))
    , m_user(new QLineEdit(question.user))
    , m_password(new QLineEdit)
    , m_remember(new QCheckBox(QStringLiteral("&Remember for this session")))
{
    setWindowTitle(QStringLiteral("Print Server Login"));
    setObjectName(QStringLiteral("loginDialog"));
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_remember->setObjectName(QStringLiteral("remember"));
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setAccessibleName(m_message->text());
    m_password->setEchoMode(QLineEdit::Password);
    m_remember->setAccessibleName(m_remember->text().remove(u'&'));

    auto *fields = new QFormLayout;
    // The form's labels are the fields' buddies.
    fields->addRow(QStringLiteral("&User name:"), m_user);
    fields->addRow(QStringLiteral("&Password:"), m_password);
    m_user->setAccessibleName(QStringLiteral("User name"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    fields->addRow(QString(), m_remember);

    auto *buttons = new QDialogButtonBox;
    QPushButton *logIn = buttons->addButton(QStringLiteral("Log In"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    logIn->setAccessibleName(logIn->text());
    cancel->setAccessibleName(cancel->text().remove(u'&'));
    logIn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    m_password->setFocus();

    // A window it blocks may still be activated after it opened: the print dialog's own activation
    // arriving late, or a window manager's. The toolkit then gives the keyboard to that window,
    // which takes no input, so that typing and Escape go nowhere: the dialog takes it back, unless
    // a modal window opened after it (a message) is in front.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        if (isVisible() && windowHandle() && QGuiApplication::modalWindow() == windowHandle()
            && blocks(*windowHandle(), focused))
            QTimer::singleShot(0, this, [this] { activateWindow(); });
    });
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::done(int result)
{
    // The keyboard goes back to the window it opened over, as a window manager would give it;
    // where none does, it would go nowhere.
    const bool hadTheKeyboard = isActiveWindow();
    QDialog::done(result);
    if (hadTheKeyboard && parentWidget() && parentWidget()->isVisible())
        parentWidget()->activateWindow();
}

Login LoginDialog::takeLogin()
{
    Login login{m_user->text(), m_password->text(), m_remember->isChecked()};
    m_password->clear();
    return login;
}

} // namespace print
