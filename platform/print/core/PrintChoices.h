#pragma once

#include "print/core/PrinterDetails.h"

#include <QByteArrayView>
#include <QPageLayout>
#include <QString>

#include <optional>

class QPageSize;

// The choices of the print dialog and what follows from them, as plain functions of what the
// scheduler and the user's lpoptions say.
namespace print {

// Used when the printer names no resolution at all.
inline constexpr int kFallbackDotsPerInch = 300;

struct LpOptions;

// Text a print server or a printer sent, as it may be shown in the dialog or on a terminal:
// valid UTF-8 (a byte that is not becomes U+FFFD), every run of white space, control characters,
// terminal escape sequences (ESC [ ... and ESC ] ... whole) and direction overrides one space,
// trimmed, and at most `limit` characters (cut with "…").
inline constexpr qsizetype kShownTextLimit = 255;
QByteArray shownText(QByteArrayView text, qsizetype limit = kShownTextLimit);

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
// Why a printer does not accept jobs, as it says: its message, else its reasons in words;
// empty when it gives none.
QString refusalReason(const PrinterState &state);
// What the dialog says about the chosen printer's state; empty when it prints as usual.
QString printerStateLine(const PrinterState &state);

// The queue a destination names: "queue/instance" is the queue with a set of saved options;
// requests go to the queue.
QByteArray queueOf(const QByteArray &destination);

// The printer the dialog starts with: the one chosen last while it is still listed, else the
// default destination, else the first one; empty when none is listed.
QByteArray preselectedPrinter(const std::vector<Destination> &destinations,
                              const QByteArray &chosenLast);

// A paper and a resolution to start the dialog's properties from.
struct PropertyChoice
{
    QByteArray paper;
    std::optional<Dots> resolution;

    bool operator==(const PropertyChoice &) const = default;
};

// Resolutions a sheet is drawn at: 72 to 9600 dpi each way. Others a printer may name (1 dpi, a
// million) are not offered.
inline constexpr int kMinDotsPerInch = 72;
inline constexpr int kMaxDotsPerInch = 9600;
bool isUsableResolution(Dots dots);

// Each of the two comes from what was chosen last for this printer while it still offers it,
// else from the user's saved options ("media" or "PageSize"; "Resolution" or
// "printer-resolution"), else from the printer's defaults, else from the first it offers.
PropertyChoice startingChoice(const PrinterDetails &details, const JobOptions &savedOptions,
                              const std::optional<PropertyChoice> &chosenLast);

// The paper's size in hundredths of a millimetre from its PWG self-describing name
// ("na_letter_8.5x11in", "iso_a4_210x297mm"); nothing when the name does not give it.
std::optional<std::pair<int, int>> paperSizeOfName(const QByteArray &name);

// The papers a printer offers, one per size: each supported name with its size and the margins
// of the described paper (media-col-database: sizes and margins, no names) of that size, within
// a millimetre; no margins where none is described. Of names of one size (a paper and its
// borderless variant) the first with margins is kept, a borderless one only where there is no
// other; borderless ones ("...fullbleed...", "...borderless...") have no margins. A paper less
// than 1 cm or more than 10 m either way, or whose margins leave nothing to print on, is left
// out.
std::vector<Paper> papersOf(const std::vector<QByteArray> &supported,
                            const std::vector<Paper> &described);

// The page a sheet is drawn on: the paper, portrait, with its margins; a printer that names no
// paper prints on `fallback` (the locale's paper) without margins.
QPageLayout pageLayoutOf(const PrinterDetails &details, const QByteArray &paper,
                         const QPageSize &fallback);

// Dots per inch the sheet is drawn at: the vertical resolution, since line positions and the
// thickness of horizontal lines are both measured down the page.
int dotsPerInchOf(const std::optional<Dots> &resolution);

// "600dpi", "360x720dpi": a resolution as CUPS and printer drivers name it.
QByteArray resolutionName(Dots dots);

// What the dialog shows for a resolution.
QString resolutionLabel(Dots dots);
// What the dialog shows for a paper: the usual name of its size ("A4", "Letter / ANSI A"), else
// its registered name, else its size, in inches where the locale measures in them, else in
// millimetres ("70.56 × 105.83 mm"); a custom size always as its size.
QString paperLabel(const Paper &paper, const QLocale &locale);

// The options each sheet's job carries: what the dialog chose (paper, resolution, copies) and
// every option of the destination's `saved` ones (as libcups lists them, see Destination)
// that is a job option and that the dialog's choices do not replace, as `lp -d` sends them.
JobOptions jobOptionsOf(const PrintSettings &settings, const JobOptions &saved);

// The message of a run that stopped early: the reason and how many of its sheets were sent.
QString stoppedRunMessage(const QString &reason, int sheetsSent);

} // namespace print
