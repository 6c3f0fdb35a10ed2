#pragma once

#include "print/core/PrinterDetails.h"

#include <QByteArray>

#include <optional>

// The options of a print as the dialog's choices and the user's saved options make them: the
// paper and resolution the dialog starts from, and the options each job carries.
namespace print {

// A paper and a resolution to start the dialog's properties from.
struct PropertyChoice
{
    QByteArray paper;
    std::optional<Dots> resolution;

    bool operator==(const PropertyChoice &) const = default;
};

// Each of the two comes from what was chosen last for this printer while it still offers it,
// else from the user's saved options ("media" or "PageSize"; "Resolution" or
// "printer-resolution"), else from the printer's defaults, else from the first it offers.
PropertyChoice startingChoice(const PrinterDetails &details, const JobOptions &savedOptions,
                              const std::optional<PropertyChoice> &chosenLast);

// The options each sheet's job carries: what the dialog chose (paper, resolution, copies) and
// every option of the destination's `saved` ones (as libcups lists them, see Destination)
// that is a job option and that the dialog's choices do not replace, as `lp -d` sends them.
JobOptions jobOptionsOf(const PrintSettings &settings, const JobOptions &saved);

} // namespace print
