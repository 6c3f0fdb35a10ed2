// Logins to a print server that asks for one (the private scheduler of the login fixture, over
// TCP, whose queue ledgra-login takes Basic logins of one test user): what the scheduler's
// requests ask of a login prompt and how they end, and the window's login dialog driven by keys.
#include "CupsJobs.h"
#include "CupsScheduler.h"
#include "LoginDialog.h"
#include "LoginPrompt.h"
#include "OpenWindows.h"
#include "PrintError.h"
#include "StopSignal.h"
#include "WindowLoginPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

#include <chrono>
#include <future>
#include <thread>

#include <unistd.h>

using print::CupsScheduler;
using print::Login;
using print::LoginQuestion;
using print::StopSignal;
using print::testing::schedulerLastWords;

namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 10s;
const QByteArray kQueue = "ledgra-login";
const char *const kCancelled = "Printing was cancelled: the print server needs a login";

QString rightPassword()
{
    return qEnvironmentVariable("LEDGRA_LOGIN_PASSWORD");
}

// Answers each question with the next password of its list ("" cancels), and keeps the
// questions.
class ScriptedPrompt final : public print::LoginPrompt
{
public:
    explicit ScriptedPrompt(QStringList passwords)
        : m_passwords(std::move(passwords))
    {
    }

    std::optional<Login> ask(const LoginQuestion &question, const StopSignal &) override
    {
        questions.push_back(question);
        if (m_passwords.isEmpty() || m_passwords.first().isEmpty())
            return std::nullopt;
        return Login{question.user, m_passwords.takeFirst(), false};
    }

    std::vector<LoginQuestion> questions;

private:
    QStringList m_passwords;
};

// What one request came to: empty when it was answered, else its failure.
template <typename Request>
QString failureOf(Request request)
{
    try {
        request();
    } catch (const print::PrintError &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// A job on the login queue, made and cancelled again: two requests that need the login.
QString jobFailure(CupsScheduler &scheduler)
{
    return failureOf([&] { scheduler.cancelJob(kQueue, scheduler.createJob(kQueue, {})); });
}

print::LoginDialog *visibleLoginDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<print::LoginDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The login dialog once one is shown (the print thread asks through a queued call).
print::LoginDialog *shownLoginDialog()
{
    QTest::qWaitFor([] { return visibleLoginDialog() != nullptr; }, 10000);
    return visibleLoginDialog();
}

// A request on a thread of its own; `stop` is abandoned when it goes, so that a test that
// fails while the request waits for a dialog ends rather than waiting for it forever.
struct AsyncRequest
{
    StopSignal stop;
    std::future<QString> result;

    ~AsyncRequest()
    {
        stop.abandon();
        if (result.valid())
            result.wait();
    }
    bool ready() const { return result.wait_for(0s) == std::future_status::ready; }
};

} // namespace

class LoginTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("the scheduler asking for a login needs root (a mount namespace)");
        if (qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR") || rightPassword().isEmpty())
            QFAIL("run through ctest: the login scheduler's fixture sets the environment");
    }

    // Each test needs the scheduler, and its test user with the right password.
    void init()
    {
        LEDGRA_VERIFY_SCHEDULER_RUNS();
        StopSignal stop;
        CupsScheduler scheduler(kDeadline, stop);
        ScriptedPrompt prompt({rightPassword()});
        scheduler.setLoginPrompt(&prompt);
        const QString failure = failureOf([&] { scheduler.details(kQueue); });
        QVERIFY2(failure.isEmpty(),
                 qPrintable(QStringLiteral("the scheduler refuses the test user's right password (%1); %2")
                                .arg(failure, schedulerLastWords())));
    }

    // Each row: the passwords given in turn ("" cancels), and how the job's requests end.
    void jobRequestsAskForTheLoginInTurn_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("questions");
        QTest::newRow("right at once") << QStringList{rightPassword()} << QString() << 1;
        QTest::newRow("wrong, then right") << QStringList{QStringLiteral("wrong"), rightPassword()} << QString() << 2;
        QTest::newRow("cancelled") << QStringList{QString()} << QString::fromLatin1(kCancelled) << 1;
        QTest::newRow("wrong after a wrong one, then cancelled")
            << QStringList{QStringLiteral("wrong"), QStringLiteral("wronger"), QString()}
            << QString::fromLatin1(kCancelled) << 3;
        QTest::newRow("wrong three times")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), rightPassword()}
            << QStringLiteral("did not accept the login of user ledgra-tester") << 3;
    }

    void jobRequestsAskForTheLoginInTurn()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QString, failure);
        QFETCH(int, questions);
        StopSignal stop;
        CupsScheduler scheduler(kDeadline, stop);
        ScriptedPrompt prompt(passwords);
        scheduler.setLoginPrompt(&prompt);

        const QString got = jobFailure(scheduler);
        if (failure.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.contains(failure), qPrintable(got));
        QCOMPARE(int(prompt.questions.size()), questions);
        for (int i = 0; i < questions; ++i) {
            const LoginQuestion &question = prompt.questions[size_t(i)];
            QCOMPARE(question.attempt, i + 1);
            QCOMPARE(question.lastWasWrong, i > 0);
            QCOMPARE(question.user, QStringLiteral("ledgra-tester")); // CUPS_USER
            QVERIFY2(question.server.startsWith(QStringLiteral("localhost:")), qPrintable(question.server));
        }
    }

    // With nobody to ask (a command line without a terminal), libcups' own terminal prompt
    // must not run: the request fails at once, naming the server and CUPS_USER.
    void withoutAPromptTheFailureNamesServerAndUser()
    {
        StopSignal stop;
        CupsScheduler scheduler(kDeadline, stop);
        const QString got = failureOf([&] { scheduler.details(kQueue); });
        QVERIFY2(got.contains(QStringLiteral("localhost:")) && got.contains(QStringLiteral("CUPS_USER"))
                     && got.contains(QStringLiteral("ledgra-tester")),
                 qPrintable(got));
        // A queue that needs no login is not held up by the one that does.
        QCOMPARE(failureOf([&] { scheduler.details("ledgra-600"); }), QString());
    }

    // The window's dialog, by keys: the user name filled in and the focus on the password; a
    // wrong password asks again, saying so; the right one, remembered, is not asked for again
    // on a connection of another scheduler.
    void windowDialogAsksAgainAfterAWrongPasswordAndRemembers()
    {
        QObject owner;
        auto prompt = std::make_shared<print::WindowLoginPrompt>(owner);
        auto detailsThrough = [prompt](AsyncRequest &request) {
            request.result = std::async(std::launch::async, [prompt, &stop = request.stop] {
                CupsScheduler scheduler(kDeadline, stop);
                scheduler.setLoginPrompt(prompt.get());
                return failureOf([&] { scheduler.details(kQueue); });
            });
        };
        AsyncRequest first;
        detailsThrough(first);

        print::LoginDialog *dialog = shownLoginDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->userField()->text(), QStringLiteral("ledgra-tester"));
        QCOMPARE(QApplication::focusWidget(), dialog->passwordField());
        QCOMPARE(dialog->passwordField()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("wrong"));
        QTest::keyClick(dialog->passwordField(), Qt::Key_Return);

        print::LoginDialog *again = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            again = visibleLoginDialog();
            return again && again->messageLabel()->text().contains(QStringLiteral("not accepted"));
        }, 10000));
        QVERIFY(QTest::qWaitForWindowActive(again));
        QCOMPARE(QApplication::focusWidget(), again->passwordField());
        QTest::keyClicks(again->passwordField(), rightPassword());
        QTest::keyClick(again->passwordField(), Qt::Key_Tab); // to "Remember for this session"
        QCOMPARE(QApplication::focusWidget(), again->rememberBox());
        QTest::keyClick(again->rememberBox(), Qt::Key_Space);
        QVERIFY(again->rememberBox()->isChecked());
        QTest::keyClick(again->rememberBox(), Qt::Key_Return);

        // Answered, or asked once more: the right password was refused.
        QPointer<print::LoginDialog> answered = again;
        QVERIFY(QTest::qWaitFor([&] { return first.ready() || (visibleLoginDialog() && visibleLoginDialog() != answered); },
                                15000));
        QVERIFY2(first.ready(), qPrintable(QStringLiteral("asked again after the right password; ") + schedulerLastWords()));
        QCOMPARE(first.result.get(), QString());

        AsyncRequest second;
        detailsThrough(second);
        QVERIFY(QTest::qWaitFor([&] { return second.ready() || visibleLoginDialog(); }, 15000));
        QVERIFY2(!visibleLoginDialog(), "the remembered login was asked for again");
        QCOMPARE(second.result.get(), QString());
    }

    // Escape cancels; a stop while the dialog waits closes it and ends the request.
    void windowDialogCancelledOrGivenUp_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("failure");
        QTest::newRow("Escape") << true << QString::fromLatin1(kCancelled);
        QTest::newRow("stopped meanwhile") << false << QString::fromLatin1(print::kPrintingStopped);
    }

    void windowDialogCancelledOrGivenUp()
    {
        QFETCH(bool, byEscape);
        QFETCH(QString, failure);
        QObject owner;
        auto prompt = std::make_shared<print::WindowLoginPrompt>(owner);
        AsyncRequest request;
        request.result = std::async(std::launch::async, [prompt, &stop = request.stop] {
            CupsScheduler scheduler(kDeadline, stop);
            scheduler.setLoginPrompt(prompt.get());
            return jobFailure(scheduler);
        });
        QPointer<print::LoginDialog> dialog = shownLoginDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        if (byEscape)
            QTest::keyClick(dialog->passwordField(), Qt::Key_Escape);
        else
            request.stop.abandon();
        QVERIFY(QTest::qWaitFor([&] { return request.ready(); }, 5000));
        QCOMPARE(request.result.get(), failure);
        QVERIFY(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 5000));
    }

    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }
};

QTEST_MAIN(LoginTest)
#include "LoginTest.moc"
