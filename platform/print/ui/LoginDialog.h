#pragma once

#include "print/core/LoginPrompt.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace print {

// The login the print server asks for: the user name (filled in with the one libcups would
// send), the password, and whether to keep the login for the rest of the program's run.
// The focus starts in the password field; Return logs in, Escape cancels. It keeps the keyboard
// from the windows it blocks while it is open, and gives it back to the one it opened over.
class LoginDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(const LoginQuestion &question, QWidget *parent = nullptr);
    ~LoginDialog() override;

    // What was entered; the password is cleared from the field as it is taken.
    Login takeLogin();

    void done(int result) override;

    // Controls, for keyboard tests and screen readers.
    QLabel *messageLabel() const { return m_message; }
    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }

private:
    QLabel *m_message;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_remember;
};

} // namespace print
