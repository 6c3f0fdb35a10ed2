/*
 * Forwards print calls to a system service that is loaded by the first call that needs it. The
 * forwarding methods reach it through service(), which loads it once and keeps it as long as this
 * object lives; pageSize() alone looks at the pointer itself and so never triggers the load.
 */
#include "LazyPrintService.h"

#include "PrintError.h"
#include "PrintModule.h"

#include <QSize>

namespace print {

LazyPrintService::LazyPrintService() = default;
LazyPrintService::~LazyPrintService() = default;

PrintService &LazyPrintService::service()
{
    // Nothing locks this test, so the first calls must come from one thread.
    if (!m_service)
        m_service = loadSystemPrintService();
    return *m_service;
}

bool LazyPrintService::showPrintDialog(QWidget *parent)
{
    return service().showPrintDialog(parent);
}

void LazyPrintService::setPenWidth(int devicePixels)
{
    service().setPenWidth(devicePixels);
}

void LazyPrintService::beginDocument()
{
    service().beginDocument();
}

QSize LazyPrintService::pageSize() const
{
    // Nothing is printing before the service is loaded, so there is no page yet.
    return m_service ? m_service->pageSize() : QSize();
}

void LazyPrintService::moveAndDraw(QPoint from, QPoint to)
{
    service().moveAndDraw(from, to);
}

void LazyPrintService::endDocument()
{
    service().endDocument();
}

std::unique_ptr<PrintService> makeSystemPrintService()
{
    return std::make_unique<LazyPrintService>();
}

} // namespace print
