#pragma once

#include "print/core/PrintError.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;

namespace print {

// The printing service the score-sheet printer needs: six operations, driven by the service's
// signals rather than waited for, so that the window never waits for the print scheduler.
//
// A print command opens the dialog; once it is confirmed (dialogFinished(true)), the command
// draws a sheet each time the service is readyForDocument(), and says with endPrintCommand()
// that it has drawn its last. A failure ends the command with failed(failure); calls that are
// out of place (a document begun while another is open, or before the service is ready) throw
// print::PrintFailure.
class PrintService : public QObject
{
    Q_OBJECT
public:
    ~PrintService() override = default;

    // Shows the print dialog and returns at once; dialogFinished() tells how it was closed. The
    // printer and settings chosen (copies included) apply to every later document.
    virtual void showPrintDialog(QWidget *parent) = 0;
    // Pen width in the printer's device pixels; it stays until set again.
    virtual void setPenWidth(int devicePixels) = 0;
    // Opens a new document, with an empty name, together with its first page.
    virtual void beginDocument() = 0;
    // Printable width and height of the current page, in device pixels.
    virtual QSize pageSize() const = 0;
    // Moves the pen to `from` and draws a straight line to `to`.
    virtual void moveAndDraw(QPoint from, QPoint to) = 0;
    // Ends the page and the document and hands it to the spooler; readyForDocument() comes
    // again once the spooler can take the next one.
    virtual void endDocument() = 0;
    // The command has handed over its last document.
    virtual void endPrintCommand() = 0;

signals:
    void dialogFinished(bool confirmed);
    void readyForDocument();
    // The command ended early; the failure's text is for the error report.
    void failed(const print::Failure &failure);
    // Something the user should know once the command is done, for an information notice.
    void notice(const QString &message);
};

} // namespace print
