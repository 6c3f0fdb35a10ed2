#pragma once

#include "PrintService.h"

#include <QLine>
#include <QList>
#include <QSize>

#include <memory>

// A print service that prints nothing and keeps what was asked of it, for the printer's tests.
// The state lives in a Log the test keeps, since the window owns the service itself.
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
        QList<QLine> lines;
    };

    explicit RecordingPrintService(std::shared_ptr<Log> log)
        : log_(std::move(log))
    {
    }

    bool showPrintDialog(QWidget *) override
    {
        ++log_->dialogs;
        return log_->confirmDialog;
    }
    void setPenWidth(int devicePixels) override { log_->penWidths.append(devicePixels); }
    void beginDocument() override { ++log_->documentsBegun; }
    QSize pageSize() const override { return log_->page; }
    void moveAndDraw(QPoint from, QPoint to) override { log_->lines.append(QLine(from, to)); }
    void endDocument() override { ++log_->documentsEnded; }

private:
    std::shared_ptr<Log> log_;
};
