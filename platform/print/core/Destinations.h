#pragma once

#include "print/core/PrinterDetails.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The destinations a print can go to, as the scheduler and the user's lpoptions list them: the
// list, the queue each names, the one the dialog starts with and how the dialog lists each.
namespace print {

struct LpOptions;

// The destinations `lp` knows, in order: each of `queues` (as the scheduler lists them, with no
// options), followed by the instances the lpoptions files name of it, each with its saved
// options (savedOptionsOf) and the queue's description, location and state. The one that
// `defaultDestination` names (letter case aside) is marked as the default; an instance that
// only it names is listed too.
std::vector<Destination> destinationsOf(const std::vector<Destination> &queues, const LpOptions &options,
                                        const QByteArray &defaultDestination);

// What the dialog lists for a printer: its description with the name beside it where they
// differ, its location, and whether it is the default, paused or refusing jobs
// ("Office Laser (office) — Room 12 — Default, Paused").
QString printerLabel(const Destination &destination);

// The queue a destination names: "queue/instance" is the queue with a set of saved options;
// requests go to the queue.
QByteArray queueOf(const QByteArray &destination);

// The printer the dialog starts with: the one chosen last while it is still listed, else the
// default destination, else the first one; empty when none is listed.
QByteArray preselectedPrinter(const std::vector<Destination> &destinations,
                              const QByteArray &chosenLast);

} // namespace print
