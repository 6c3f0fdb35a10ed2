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
        : log_(std::move(log))
    {
    }

    void showPrintDialog(QWidget *) override
    {
        ++log_->dialogs;
        emit dialogFinished(log_->confirmDialog);
        if (log_->confirmDialog)
            readySoon();
    }
    void setPenWidth(int devicePixels) override { log_->penWidths.append(devicePixels); }
    void beginDocument() override { ++log_->documentsBegun; }
    QSize pageSize() const override { return log_->page; }
    void moveAndDraw(QPoint from, QPoint to) override { log_->lines.append(QLine(from, to)); }
    void endDocument() override
    {
        ++log_->documentsEnded;
        readySoon();
    }
    void endPrintCommand() override { ++log_->commandsEnded; }

private:
    void readySoon()
    {
        QMetaObject::invokeMethod(this, [this] { emit readyForDocument(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<Log> log_;
};
