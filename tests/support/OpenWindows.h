#pragma once

#include <QStringList>

// The windows a widget test left open, for its cleanup(): every visible top-level widget once
// what was closing has gone (a dialog answered or rejected by a queued call goes at the next
// turn of the event loop), each as its class and title. Those left are then closed, so that
// the next test does not meet them.
QStringList windowsLeftOpen();

// In a test's cleanup(): fails when a window was left open, naming it.
#define LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN() \
    do { \
        const QStringList leftOpen_ = windowsLeftOpen(); \
        QVERIFY2(leftOpen_.isEmpty(), qPrintable(QStringLiteral("left open: ") + leftOpen_.join(QStringLiteral(", ")))); \
    } while (false)
