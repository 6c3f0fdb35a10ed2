// A password given for a request to the print server that asks for a login (the login fixture's
// scheduler) is not kept in the program's memory once the request is done. The test holds the
// password itself only masked, so that whatever the scan of the process's memory finds is a
// copy the print library made or left behind.
#include "print/core/CupsScheduler.h"
#include "print/core/LoginPrompt.h"
#include "print/core/PrintError.h"
#include "print/core/StopSignal.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kMask = 0x5a;

// The login fixture's password, each byte masked.
QByteArray maskedPassword()
{
    const char *plain = std::getenv("LEDGRA_LOGIN_PASSWORD"); // on the first stack, not scanned
    QByteArray masked;
    for (const char *c = plain ? plain : ""; *c; ++c)
        masked.append(char(*c ^ kMask));
    return masked;
}

// The password as a program keeps it in a QString: UTF-16, masked.
QByteArray maskedUtf16(const QByteArray &masked)
{
    QByteArray wide;
    for (char c : masked) {
        wide.append(c);
        wide.append(char(0 ^ kMask));
    }
    return wide;
}

// Where in the process's writable memory (the first thread's stack aside) the bytes of `masked`
// stand unmasked, other than right after `except`: a line for each place, with what comes
// before it.
QStringList placesOf(const QByteArray &masked, const QByteArray &except = {})
{
    QStringList places;
    FILE *maps = std::fopen("/proc/self/maps", "re");
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (!maps || memory < 0)
        return {QStringLiteral("the process's memory cannot be read")};
    const auto n = std::size_t(masked.size());
    std::vector<char> chunk(std::size_t(1) << 20);
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0;
        unsigned long end = 0;
        char permissions[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &start, &end, permissions) != 3 || permissions[0] != 'r'
            || permissions[1] != 'w' || std::strstr(line, "[stack]") || std::strstr(line, "[vvar]"))
            continue;
        for (unsigned long at = start; at < end;) {
            const std::size_t want = std::min<std::size_t>(chunk.size(), end - at);
            const ssize_t got = ::pread(memory, chunk.data(), want, off_t(at));
            if (got <= 0)
                break;
            const auto size = std::size_t(got);
            for (std::size_t i = 0; i + n <= size; ++i) {
                std::size_t k = 0;
                while (k < n && char(chunk[i + k] ^ kMask) == masked[qsizetype(k)])
                    ++k;
                if (k < n)
                    continue;
                const QByteArray before(chunk.data() + (i >= 16 ? i - 16 : 0), qsizetype(std::min<std::size_t>(i, 16)));
                if (!except.isEmpty() && before.endsWith(except))
                    continue;
                places << QStringLiteral("at %1 after \"%2\"")
                              .arg(at + i, 0, 16)
                              .arg(QString::fromLatin1(before.toPercentEncoding()));
            }
            // Cleared, so that the chunk read as part of the memory holds nothing seen already.
            std::fill(chunk.begin(), chunk.end(), '\0');
            // The next chunk starts early enough to find what straddles the two.
            at += size > n ? size - n + 1 : size;
        }
    }
    ::close(memory);
    std::fclose(maps);
    return places;
}

// Gives the passwords of its list in turn, unmasked only into the login it returns.
class MaskedPrompt final : public print::LoginPrompt
{
public:
    explicit MaskedPrompt(QByteArrayList masked)
        : m_masked(std::move(masked))
    {
    }

    std::optional<print::Login> ask(const print::LoginQuestion &question, const print::StopSignal &) override
    {
        if (m_asked == m_masked.size())
            return std::nullopt;
        const QByteArray &masked = m_masked[m_asked++];
        QString password(masked.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < masked.size(); ++i)
            password[i] = QLatin1Char(char(masked[i] ^ kMask));
        return print::Login{question.user, std::move(password), false};
    }

    qsizetype asked() const { return m_asked; }

private:
    QByteArrayList m_masked;
    qsizetype m_asked = 0;
};

} // namespace

class LoginMemoryTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("the scheduler asking for a login needs root (a mount namespace)");
        if (qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR") || maskedPassword().isEmpty())
            QFAIL("run through ctest: the login scheduler's fixture sets the environment");
    }

    // The scan finds what the heap holds.
    void theScanFindsAStringOnTheHeap()
    {
        const QByteArray onTheHeap = QByteArray("a string to be found, ") + QByteArray::number(getpid());
        QByteArray masked;
        for (char c : onTheHeap)
            masked.append(char(c ^ kMask));
        QCOMPARE(placesOf(masked).size(), 1);
    }

    // The request that needed the login went through, and its scheduler (with its connection)
    // is still there: no password given (UTF-16, as the prompt gave it) and none sent (UTF-8) is
    // left in memory, the one refused before the right one included. libcups keeps its own
    // "user:password" with the connection, for the requests that follow on it; that one is left
    // to it.
    void aPasswordIsForgottenOnceItsRequestIsDone_data()
    {
        QTest::addColumn<bool>("wrongFirst");
        QTest::newRow("the right one") << false;
        QTest::newRow("a wrong one, then the right one") << true;
    }

    void aPasswordIsForgottenOnceItsRequestIsDone()
    {
        QFETCH(bool, wrongFirst);
        // Long, so that the memory it leaves is not soon taken again.
        QByteArray wrong;
        for (int i = 0; i < 200; ++i)
            wrong.append(char(('a' + i % 26) ^ kMask));
        const QByteArrayList given = wrongFirst ? QByteArrayList{wrong, maskedPassword()} : QByteArrayList{maskedPassword()};
        print::StopSignal stop;
        print::CupsScheduler scheduler(std::chrono::seconds(10), stop);
        MaskedPrompt prompt(given);
        scheduler.setLoginPrompt(&prompt);
        QString failure;
        try {
            scheduler.details("ledgra-login");
        } catch (const print::PrintFailure &error) {
            failure = error.failure().text;
        }
        QCOMPARE(failure, QString());
        QCOMPARE(prompt.asked(), given.size());
        for (const QByteArray &masked : given) {
            const QStringList asGiven = placesOf(maskedUtf16(masked));
            QVERIFY2(asGiven.isEmpty(), qPrintable(asGiven.join(u'\n')));
            const QStringList asSent = placesOf(masked, qgetenv("CUPS_USER") + ':');
            QVERIFY2(asSent.isEmpty(), qPrintable(asSent.join(u'\n')));
        }
    }
};

QTEST_MAIN(LoginMemoryTest)
#include "LoginMemoryTest.moc"
