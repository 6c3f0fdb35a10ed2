#include "SystemPrintService.h"

#include "PrintError.h"

#include <QSize>

namespace print {
namespace {

// Placeholder until the CUPS-backed service lands: every operation reports that no printer is
// available.
class UnavailablePrintService final : public PrintService
{
public:
    bool showPrintDialog(QWidget *) override { throw PrintError("No printer available"); }
    void setPenWidth(int) override {}
    void beginDocument() override { throw PrintError("No printer available"); }
    QSize pageSize() const override { return {}; }
    void moveAndDraw(QPoint, QPoint) override {}
    void endDocument() override {}
};

} // namespace

std::unique_ptr<PrintService> makeSystemPrintService()
{
    return std::make_unique<UnavailablePrintService>();
}

} // namespace print
