// Logins to a print server that asks for one (the private scheduler of the login fixture, over
// TCP, whose queue ledgra-login takes Basic logins of one test user): what the scheduler's
// requests ask of a login prompt and how they end, and the window's login dialog driven by keys.
#include "print/core/CupsScheduler.h"
#include "print/core/LoginPrompt.h"
#include "print/core/PrintError.h"
#include "print/core/StopSignal.h"
#include "print/tests/CupsJobs.h"
#include "print/ui/LoginDialog.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"
#include "print/ui/WindowLoginPrompt.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWindow>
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
        return Login{user.isEmpty() ? question.user : user, m_passwords.takeFirst(), false};
    }

    std::vector<LoginQuestion> questions;
    QString user; // the user name given; none: the one asked with

private:
    QStringList m_passwords;
};

// How a login dialog is ended while a request waits for it.
enum class Ending { Escape, Abandon, Stop };

// What one request came to: empty when it was answered, else its failure.
template <typename Request>
QString failureOf(Request request)
{
    try {
        request();
    } catch (const print::PrintFailure &failure) {
        return failure.failure().text;
    }
    return QString();
}

// A job on the login queue, made and cancelled again: two requests that need the login.
QString jobFailure(CupsScheduler &scheduler)
{
    return failureOf([&] { scheduler.cancelJob(kQueue, scheduler.createJob(kQueue, {})); });
}

// The dialog of that kind on the screen, if any.
template <typename Dialog>
Dialog *visible()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

print::LoginDialog *visibleLoginDialog()
{
    return visible<print::LoginDialog>();
}

// Gives up the requests of `stop`, and the login dialog they wait for, if one is open.
void endLoginWaits(StopSignal &stop)
{
    stop.abandon();
    if (print::LoginDialog *dialog = visibleLoginDialog())
        dialog->reject();
}

// The login dialog once one is shown (the print thread asks through a queued call).
print::LoginDialog *shownLoginDialog()
{
    (void)QTest::qWaitFor([] { return visibleLoginDialog() != nullptr; }, 10000);
    return visibleLoginDialog();
}

// Whether `dialog` has the keyboard: the window system's keys go to its window, and there to
// its password field.
bool hasTheKeyboard(print::LoginDialog *dialog)
{
    return QGuiApplication::focusWindow() == dialog->windowHandle()
           && QApplication::focusWidget() == dialog->passwordField();
}

// Types `text`, then `key`, as the window system delivers them: to the window that has the
// keyboard, whichever that is.
void typeToTheFocus(const QString &text, Qt::Key key)
{
    QWindow *focus = QGuiApplication::focusWindow();
    QVERIFY2(focus, "no window has the keyboard");
    for (const QChar c : text)
        QTest::keyClick(focus, c.toLatin1());
    QTest::keyClick(focus, key);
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

    // The user name given with the password is the one sent, whatever CUPS_USER names.
    void theUserNameGivenIsTheOneSent()
    {
        const QByteArray configured = qgetenv("CUPS_USER");
        qputenv("CUPS_USER", "ledgra-nobody");
        ScriptedPrompt prompt({rightPassword()});
        prompt.user = QString::fromUtf8(configured);
        // On a thread of its own, which reads CUPS_USER afresh.
        const QString failure = std::async(std::launch::async, [&prompt] {
                                    StopSignal stop;
                                    CupsScheduler scheduler(kDeadline, stop);
                                    scheduler.setLoginPrompt(&prompt);
                                    return failureOf([&] { scheduler.details(kQueue); });
                                }).get();
        qputenv("CUPS_USER", configured);
        QCOMPARE(failure, QString());
        QCOMPARE(int(prompt.questions.size()), 1);
        QCOMPARE(prompt.questions.front().user, QStringLiteral("ledgra-nobody"));
    }

    // A login remembered that the server refuses is forgotten: the dialog asks, saying the last
    // one was not accepted, and the next request asks afresh rather than sending it again.
    void windowDialogForgetsARememberedLoginThatIsRefused()
    {
        QObject owner;
        auto prompt = std::make_shared<print::WindowLoginPrompt>(owner);
        StopSignal stop;
        const auto detailsThrough = [prompt, &stop] {
            return std::async(std::launch::async, [prompt, &stop] {
                CupsScheduler scheduler(kDeadline, stop);
                scheduler.setLoginPrompt(prompt.get());
                return failureOf([&] { scheduler.details(kQueue); });
            });
        };
        auto result = detailsThrough();
        // Should the test fail, the request still waiting, and its dialog, end with it.
        const auto giveUp = qScopeGuard([&stop] { endLoginWaits(stop); });
        const auto done = [&] { return result.wait_for(0s) == std::future_status::ready; };
        print::LoginDialog *first = shownLoginDialog();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowActive(first));
        QTest::keyClicks(first->passwordField(), QStringLiteral("wrong"));
        first->rememberBox()->setChecked(true);
        QTest::keyClick(first->passwordField(), Qt::Key_Return);

        print::LoginDialog *again = nullptr;
        // The first one closed as Return was pressed: one shown now is the next question.
        QVERIFY(QTest::qWaitFor([&] { return (again = visibleLoginDialog()) || done(); }, 10000));
        QVERIFY2(again && again->messageLabel()->text().contains(QStringLiteral("not accepted")),
                 qPrintable(done() ? result.get() : QStringLiteral("no dialog")));
        QVERIFY(QTest::qWaitForWindowActive(again));
        QTest::keyClicks(again->passwordField(), rightPassword());
        QTest::keyClick(again->passwordField(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(done, 15000));
        QCOMPARE(result.get(), QString());

        result = detailsThrough();
        print::LoginDialog *next = shownLoginDialog();
        QVERIFY(next);
        QVERIFY2(!next->messageLabel()->text().contains(QStringLiteral("not accepted")),
                 qPrintable(next->messageLabel()->text()));
        QVERIFY(QTest::qWaitForWindowActive(next));
        QTest::keyClick(next->passwordField(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor(done, 15000));
        QCOMPARE(result.get(), QString::fromLatin1(kCancelled));
    }

    // A login given without "Remember for this session" is not kept: the next request, on a
    // connection of another scheduler, asks for it again.
    void windowDialogAsksAgainForALoginNotRemembered()
    {
        QObject owner;
        auto prompt = std::make_shared<print::WindowLoginPrompt>(owner);
        for (int request = 1; request <= 2; ++request) {
            StopSignal stop;
            auto result = std::async(std::launch::async, [prompt, &stop] {
                CupsScheduler scheduler(kDeadline, stop);
                scheduler.setLoginPrompt(prompt.get());
                return failureOf([&] { scheduler.details(kQueue); });
            });
            // Should the test fail, the request still waiting, and its dialog, end with it.
            const auto giveUp = qScopeGuard([&stop] { endLoginWaits(stop); });
            const auto done = [&] { return result.wait_for(0s) == std::future_status::ready; };
            QVERIFY(QTest::qWaitFor([&] { return visibleLoginDialog() || done(); }, 10000));
            print::LoginDialog *dialog = visibleLoginDialog();
            QVERIFY2(dialog, qPrintable(QStringLiteral("request %1 asked for no login").arg(request)));
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QVERIFY(!dialog->rememberBox()->isChecked());
            QTest::keyClicks(dialog->passwordField(), rightPassword());
            QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
            QVERIFY(QTest::qWaitFor(done, 15000));
            QCOMPARE(result.get(), QString());
        }
    }

    // Escape cancels; a stop while the dialog waits closes it and ends the request.
    void windowDialogCancelledOrGivenUp_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("failure");
        QTest::newRow("Escape") << int(Ending::Escape) << QString::fromLatin1(kCancelled);
        QTest::newRow("stopped meanwhile") << int(Ending::Abandon) << QString::fromLatin1(print::kPrintingStopped);
        // Quit: the requests may go on for a while, but nobody is left to answer.
        QTest::newRow("stopped with time to spare") << int(Ending::Stop) << QString::fromLatin1(print::kPrintingStopped);
    }

    void windowDialogCancelledOrGivenUp()
    {
        QFETCH(int, how);
        QFETCH(QString, failure);
        QObject owner;
        auto prompt = std::make_shared<print::WindowLoginPrompt>(owner);
        AsyncRequest request;
        request.result = std::async(std::launch::async, [prompt, &stop = request.stop] {
            CupsScheduler scheduler(kDeadline, stop);
            scheduler.setLoginPrompt(prompt.get());
            return jobFailure(scheduler);
        });
        // Should the test fail, the request still waiting, and its dialog, end with it.
        const auto giveUp = qScopeGuard([&request] { endLoginWaits(request.stop); });
        QPointer<print::LoginDialog> dialog = shownLoginDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        if (how == int(Ending::Escape))
            QTest::keyClick(dialog->passwordField(), Qt::Key_Escape);
        else if (how == int(Ending::Abandon))
            request.stop.abandon();
        else
            request.stop.stopBy(StopSignal::Clock::now() + 60s);
        QVERIFY(QTest::qWaitFor([&] { return request.ready(); }, 5000));
        QCOMPARE(request.result.get(), failure);
        QVERIFY(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 5000));
    }

    // Print with lpoptions naming the login queue the default: the login the printer list asks
    // for opens over the print dialog as it opens and takes the keyboard; once logged in, the
    // keyboard is back in the print dialog, which lists the printers with that default chosen
    // and its properties (asked on the same connection, with no second login).
    void theLoginAsThePrintDialogOpensHasTheKeyboard()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".cups")));
        QFile options(home.filePath(QStringLiteral(".cups/lpoptions")));
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write("Default " + kQueue + '\n');
        options.close();
        const QByteArray ownHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", ownHome); });

        QWidget window;
        window.show();
        window.activateWindow(); // where no window manager does
        QVERIFY(QTest::qWaitForWindowActive(&window));
        std::unique_ptr<print::PrintService> service = print::makeSystemPrintService();
        QSignalSpy finished(service.get(), &print::PrintService::dialogFinished);
        service->showPrintDialog(&window);
        print::PrintDialog *printDialog = visible<print::PrintDialog>();
        QVERIFY(printDialog);

        print::LoginDialog *dialog = shownLoginDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), printDialog);
        QTRY_VERIFY(hasTheKeyboard(dialog));
        typeToTheFocus(rightPassword(), Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(printDialog->printer(), kQueue, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(printDialog->paperList()->count() > 0, 15000);
        QVERIFY(!visibleLoginDialog());
        QTRY_COMPARE(QGuiApplication::focusWindow(), printDialog->windowHandle());
        typeToTheFocus(QString(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toBool(), false);
    }

    // After the login dialog opened, a window it blocks activated (as the print dialog's own
    // activation arriving late does, or a window manager's): the keyboard comes back to the login
    // dialog, and Escape typed then cancels the request. A message opened in front of it keeps
    // the keyboard instead.
    void loginDialogTakesTheKeyboardBack_data()
    {
        QTest::addColumn<QString>("activated");
        QTest::newRow("the print dialog it opened over") << QStringLiteral("print dialog");
        QTest::newRow("the main window") << QStringLiteral("main window");
        QTest::newRow("a message in front of it") << QStringLiteral("message");
    }

    void loginDialogTakesTheKeyboardBack()
    {
        QFETCH(QString, activated);
        QWidget window;
        window.show();
        window.activateWindow(); // where no window manager does
        QVERIFY(QTest::qWaitForWindowActive(&window));
        print::PrintDialog printDialog(&window);
        printDialog.show();
        QTRY_COMPARE(QGuiApplication::focusWindow(), printDialog.windowHandle());
        QCoreApplication::processEvents(); // the rest of its own activation, queued as it was shown
        // Another window active as the login is asked for, as the main window still is while
        // the print dialog opens: the dialog opens over the window named all the same.
        window.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window.windowHandle());

        QObject owner;
        auto prompt = std::make_shared<print::WindowLoginPrompt>(owner, [&]() -> QWidget * { return &printDialog; });
        StopSignal stop;
        auto result = std::async(std::launch::async, [prompt, &stop] {
            CupsScheduler scheduler(kDeadline, stop);
            scheduler.setLoginPrompt(prompt.get());
            return failureOf([&] { scheduler.details(kQueue); });
        });
        // A failed check leaves no request waiting for the dialog.
        const auto giveUp = qScopeGuard([&] { stop.abandon(); });
        print::LoginDialog *dialog = shownLoginDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &printDialog);
        QTRY_VERIFY(hasTheKeyboard(dialog));

        if (activated == QStringLiteral("message")) {
            QMessageBox message(QMessageBox::Warning, QStringLiteral("Ledgra"), QStringLiteral("A message"),
                                QMessageBox::Ok, &window);
            message.setWindowModality(Qt::ApplicationModal);
            message.show();
            message.activateWindow(); // where no window manager does
            QTRY_COMPARE(QGuiApplication::focusWindow(), message.windowHandle());
            QCoreApplication::processEvents(); // whatever the change of focus queued
            QCOMPARE(QGuiApplication::focusWindow(), message.windowHandle());
            return;
        }
        QSignalSpy focusMoves(qGuiApp, &QGuiApplication::focusWindowChanged);
        QWidget &other = activated == QStringLiteral("main window") ? window : static_cast<QWidget &>(printDialog);
        other.activateWindow();
        QVERIFY(QTest::qWaitFor([&] {
            return std::any_of(focusMoves.begin(), focusMoves.end(), [&](const QList<QVariant> &move) {
                return move.front().value<QWindow *>() == other.windowHandle();
            });
        }, 5000));
        QTRY_VERIFY(hasTheKeyboard(dialog));
        typeToTheFocus(QString(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return result.wait_for(0s) == std::future_status::ready; }, 5000));
        QCOMPARE(result.get(), QString::fromLatin1(kCancelled));
    }

    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }
};

QTEST_MAIN(LoginTest)
#include "LoginTest.moc"
