#pragma once

#include "PrintService.h"

#include <memory>

namespace print {

// Stands in for the system print service until it is first used, then hands every call on to
// it. The system service and the libraries it needs (Qt Print Support, libcups with its TLS and
// Kerberos stack) are loaded only then, so that they add nothing to the program's start-up.
class LazyPrintService final : public PrintService
{
public:
    LazyPrintService();
    ~LazyPrintService() override;

    bool showPrintDialog(QWidget *parent) override;
    void setPenWidth(int devicePixels) override;
    void beginDocument() override;
    QSize pageSize() const override;
    void moveAndDraw(QPoint from, QPoint to) override;
    void endDocument() override;

private:
    PrintService &service();

    std::unique_ptr<PrintService> m_service;
};

} // namespace print
