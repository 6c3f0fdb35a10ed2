/*
 * Turns the print service's signals into counters that the blocking calls wait on while Qt's event
 * loop runs. A ready signal leads to drawSheet, which draws one sheet if any is still owed and
 * otherwise leaves the signal counted for printSheets to use later. showDialog clears that count,
 * so it has to come before printSheets for each command.
 */
#include "print/tests/ServiceDriver.h"

#include <QTest>

namespace print::testing {

ServiceDriver::ServiceDriver(PrintService &service)
    : m_service(service)
{
    connect(&m_service, &PrintService::dialogFinished, this, [this](bool confirmed) {
        m_confirmed = confirmed;
        ++m_dialogResults;
    });
    connect(&m_service, &PrintService::failed, this, [this](const Failure &failure) {
        m_failures << failure.text;
        ++m_dialogResults; // a dialog that could not be filled ends this way too
        m_sheetsLeft = 0;
    });
    connect(&m_service, &PrintService::readyForDocument, this, [this] {
        ++m_readyUnanswered;
        drawSheet();
    });
}

bool ServiceDriver::showDialog()
{
    const int before = m_dialogResults;
    const qsizetype failuresBefore = m_failures.size();
    m_confirmed = false;
    m_readyUnanswered = 0;
    m_service.showPrintDialog(nullptr);
    if (!QTest::qWaitFor([&] { return m_dialogResults > before; }, 60000))
        QTest::qFail("the print dialog was not closed", __FILE__, __LINE__);
    // A failure also ends the wait, and may follow a confirmation, so both are checked.
    return m_confirmed && m_failures.size() == failuresBefore;
}

void ServiceDriver::drawSheet()
{
    if (m_sheetsLeft <= 0 || m_readyUnanswered <= 0)
        return;
    // Taken off before the service is called, so a ready signal raised during these calls is
    // counted on its own.
    --m_readyUnanswered;
    m_service.beginDocument();
    m_pageSize = m_service.pageSize();
    const auto layout = ledgra::sheetLayout(m_pageSize.width(), m_pageSize.height(), m_kind);
    for (int y : layout.lines)
        m_service.moveAndDraw({layout.left, y}, {layout.right, y});
    m_service.endDocument();
    if (--m_sheetsLeft == 0)
        m_service.endPrintCommand();
}

void ServiceDriver::printSheets(int sheets, ledgra::ScoreKind kind, int pen)
{
    m_kind = kind;
    m_service.setPenWidth(pen);
    m_sheetsLeft = sheets;
    const int failuresBefore = int(m_failures.size());
    // Sheets the service asked for before this call are drawn now.
    while (m_readyUnanswered > 0 && m_sheetsLeft > 0)
        drawSheet();
    if (!QTest::qWaitFor([&] { return m_sheetsLeft == 0 || m_failures.size() > failuresBefore; }, 60000))
        QTest::qFail("the print service did not take every sheet", __FILE__, __LINE__);
}

QString ServiceDriver::nextFailure(int ms)
{
    if (!QTest::qWaitFor([&] { return m_failures.size() > m_failuresTaken; }, ms))
        return {};
    // Failures are handed out once each, in order; one reported before the call is returned
    // without waiting.
    return m_failures.at(m_failuresTaken++);
}

} // namespace print::testing
