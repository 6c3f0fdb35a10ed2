#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace print {

// The printing service the score-sheet printer needs: six operations and no others.
// Failures (no printer, a printer that cannot be opened, a refused job, a document begun while
// another is being printed) are thrown as print::PrintError.
class PrintService
{
public:
    virtual ~PrintService() = default;

    // Shows the system print dialog; true when the user confirmed it. The printer and settings
    // chosen (copies included) apply to every later document.
    virtual bool showPrintDialog(QWidget *parent) = 0;
    // Pen width in the printer's device pixels; it stays until set again.
    virtual void setPenWidth(int devicePixels) = 0;
    // Opens a new document, with an empty name, together with its first page.
    virtual void beginDocument() = 0;
    // Printable width and height of the current page, in device pixels.
    virtual QSize pageSize() const = 0;
    // Moves the pen to `from` and draws a straight line to `to`.
    virtual void moveAndDraw(QPoint from, QPoint to) = 0;
    // Ends the page and the document and hands it to the spooler; pending user-interface events
    // are processed meanwhile.
    virtual void endDocument() = 0;
};

} // namespace print
