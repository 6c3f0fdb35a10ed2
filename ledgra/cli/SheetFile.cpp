#include "SheetFile.h"

#include "CommandFailure.h"
#include "CommandLine.h"
#include "InterruptSignals.h"
#include "PaperNames.h"
#include "SheetDocument.h"

#include <QSaveFile>

namespace ledgra {
namespace {

[[noreturn]] void cannotWrite(const QSaveFile &file)
{
    throw CommandFailure(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()),
                         kCommandFailed);
}

} // namespace

void writeSheetFile(const CommandLineOptions &options, InterruptSignals &interrupts)
{
    // Written beside the file under another name, and renamed over it once complete.
    QSaveFile file(options.outputFile);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(file);
    const SheetDocument document{
        QPageLayout(options.paper.value_or(localePaper()), QPageLayout::Portrait, QMarginsF()),
        options.resolution, options.staveWidth, options.kind, options.sheets};
    if (!writeSheetDocument(file, document, [&interrupts] { return interrupts.received() != 0; })) {
        throw CommandFailure(QStringLiteral("stopped: %1 was not written").arg(options.outputFile),
                             exitCodeOfSignal(interrupts.received()));
    }
    if (!file.commit())
        cannotWrite(file);
}

} // namespace ledgra
