#pragma once

#include "print/ui/PrintService.h"

#include <QLine>
#include <QList>
#include <QMetaObject>
#include <QSize>

#include <memory>

// A print service that prints nothing and keeps what was asked of it, for the printer's tests.
// The dialog answers at once; the service is ready for each next document as soon as the event
// loop runs. The state lives in a Log the test keeps, since the window owns the service itself.
class RecordingPrintService final : public print::PrintService
{
public:
    struct Log
    {
        bool confirmDialog = true;
        QSize page{4800, 6800};
        int dialogs = 0;
        QList<int> penWidths;
        int documentsBegun = 0;
        int documentsEnded = 0;
        int commandsEnded = 0;
        QList<QLine> lines;
    };

    explicit RecordingPrintService(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }

    void showPrintDialog(QWidget *) override
    {
        ++m_log->dialogs;
        emit dialogFinished(m_log->confirmDialog);
        if (m_log->confirmDialog)
            readySoon();
    }
    void setPenWidth(int devicePixels) override { m_log->penWidths.append(devicePixels); }
    void beginDocument() override { ++m_log->documentsBegun; }
    QSize pageSize() const override { return m_log->page; }
    void moveAndDraw(QPoint from, QPoint to) override { m_log->lines.append(QLine(from, to)); }
    void endDocument() override
    {
        ++m_log->documentsEnded;
        readySoon();
    }
    void endPrintCommand() override { ++m_log->commandsEnded; }

private:
    void readySoon()
    {
        QMetaObject::invokeMethod(this, [this] { emit readyForDocument(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<Log> m_log;
};
