#pragma once

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

namespace print {

using JobOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// Whether a printer prints now, as its printer-state, printer-is-accepting-jobs,
// printer-state-message and printer-state-reasons say.
struct PrinterState
{
    enum class Activity { Idle, Printing, Paused };
    Activity activity = Activity::Idle;
    bool acceptingJobs = true;
    QByteArray message;              // empty when it gives none
    std::vector<QByteArray> reasons; // keywords; "none" is left out

    bool operator==(const PrinterState &) const = default;
};

// A printer or an instance of one ("queue/instance") as the scheduler and the user's lpoptions
// list it, or a printer found on the network. Its name is the scheduler's, as it is sent back
// in requests; everything else has been made fit to show (see shownText), the name is when it
// is shown.
struct Destination
{
    QByteArray name;
    // The default as `lp` chooses it (see LpOptions.h).
    bool isDefault = false;
    // The options saved for it in the lpoptions files.
    JobOptions options;
    // Its printer-info and printer-location (empty when not given), and its state.
    QByteArray description;
    QByteArray location;
    PrinterState state;
    // For telling a queue from a printer found on the network that it stands for: its
    // printer-uuid (lower case, without "urn:uuid:"), and the DNS-SD service its device URI
    // names, if any.
    QByteArray uuid{};
    QByteArray service{};

    bool operator==(const Destination &) const = default;
};

// A printer resolution in dots per inch, across and down the page.
struct Dots
{
    int x = 0;
    int y = 0;

    bool operator==(const Dots &) const = default;
};

// A paper size the printer offers: its name as IPP gives it (a PWG self-describing name such as
// "iso_a4_210x297mm"), its size and the margins the printer cannot print on, in hundredths of a
// millimetre.
struct Paper
{
    QByteArray name;
    int width = 0;
    int length = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Its usual name where the name is a registered one ("A4", "Env10", "Postcard"); else empty.
    QByteArray standardName{};

    bool operator==(const Paper &) const = default;
};

// What a printer offers and starts from, as its attributes say.
struct PrinterDetails
{
    std::vector<Paper> papers;
    QByteArray defaultPaper;
    std::vector<Dots> resolutions;
    std::optional<Dots> defaultResolution;
    // As asked with the details, newer than the printer list's; none where it was not given.
    std::optional<PrinterState> state;

    bool operator==(const PrinterDetails &) const = default;
};

// What the print dialog was confirmed with: where the sheets go and how.
struct PrintSettings
{
    QByteArray printer;
    int copies = 1;
    QByteArray paper; // empty when the printer names none
    std::optional<Dots> resolution;

    bool operator==(const PrintSettings &) const = default;
};

} // namespace print
