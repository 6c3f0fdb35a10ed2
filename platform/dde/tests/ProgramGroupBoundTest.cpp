// The installer's program-group question against a program-group service that misbehaves: the
// private bus of this test starts stubborn_service.py in the mode LEDGRA_STUBBORN_SERVICE names.
// Whatever the service does, the question is answered, with its messages, within 15 s of YES, and
// the window's thread never stops handling events meanwhile.
#include "dde/DBusConversation.h"
#include "dde/OffThreadConversation.h"
#include "dde/tests/StandardErrorCapture.h"
#include "install/window/Install3.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString kGroup = QStringLiteral("Unable to create group.");
const QString kItem = QStringLiteral("Unable to create item.");
const QString kSuccess = QStringLiteral("Program installed succesfully!");

} // namespace

class ProgramGroupBoundTest final : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void answeredInTimeWhileTheWindowAnswers();
};

void ProgramGroupBoundTest::answeredInTimeWhileTheWindowAnswers()
{
    const QByteArray mode = qgetenv("LEDGRA_STUBBORN_SERVICE");
    QVERIFY2(!mode.isEmpty(), "LEDGRA_STUBBORN_SERVICE names no mode");
    MessageBoxRecorder boxes;
    install::TForm3 form(640, dde::DBusConversation::onSessionBus());
    form.Label3->setText(QStringLiteral("C:\\Ledgra"));
    form.show();

    // The window's thread ticks every 20 ms unless something holds it.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(20);
    connect(&ticks, &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    qint64 answeredAfter = -1;
    QElapsedTimer sinceYes;
    form.setProcessEnd([&] { answeredAfter = sinceYes.elapsed(); });

    const StandardErrorCapture standardError;
    sinceTick.start();
    ticks.start();
    sinceYes.start();
    form.Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(answeredAfter >= 0, 30000);
    ticks.stop();

    QVERIFY2(answeredAfter >= 0, "YES did not end");
    QVERIFY2(answeredAfter < 15000, qPrintable(QStringLiteral("answered after %1 ms").arg(answeredAfter)));
    QVERIFY2(longestGap < 1000, qPrintable(QStringLiteral("the window's thread was held %1 ms").arg(longestGap)));
    QCOMPARE(boxes.texts().last(), kSuccess);
    if (mode == "never-takes-name") {
        QCOMPARE(boxes.texts(), (QStringList{kGroup, kItem, kItem, kItem, kItem, kItem, kSuccess}));
        // Said once, before the messages.
        QVERIFY(standardError.beforeFirstMessageBox());
        QVERIFY2(standardError.beforeFirstMessageBox()->contains(QLatin1String("program group cannot be created")), qPrintable(standardError.text()));
        QCOMPARE(standardError.text().count(QLatin1String("program group cannot be created")), 1);
    } else if (mode == "never-answers") {
        QCOMPARE(boxes.texts(), QStringList{kSuccess});
    } else {
        // Gone after the first command: the group was sent, and each item after the service left
        // is reported as not sent.
        for (const QString &text : boxes.texts().mid(0, boxes.texts().size() - 1))
            QCOMPARE(text, kItem);
    }
}

QTEST_MAIN(ProgramGroupBoundTest)
#include "ProgramGroupBoundTest.moc"
