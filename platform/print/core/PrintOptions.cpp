/*
 * Turns saved options and the dialog's choices into a starting paper and resolution, and then into
 * the option list a job is created with. Both steps read the same saved list: the first looks up
 * single values in it, the second copies over what the choices do not replace. Option names are
 * compared without regard to case throughout. Nothing is kept between calls.
 */
#include "print/core/PrintOptions.h"

#include "print/core/Papers.h"
#include "print/core/Resolution.h"

#include <QPageSize>

#include <algorithm>

namespace print {
namespace {

// The first match wins. The pointer leads into `options`, so it holds only while that list is
// unchanged; null means the option is absent.
const QByteArray *optionValue(const JobOptions &options, const char *name)
{
    for (const auto &[key, value] : options) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

bool offersPaper(const PrinterDetails &details, const QByteArray &name)
{
    return std::any_of(details.papers.begin(), details.papers.end(),
                       [&](const Paper &paper) { return paper.name == name; });
}

bool offersResolution(const PrinterDetails &details, Dots dots)
{
    return std::find(details.resolutions.begin(), details.resolutions.end(), dots)
           != details.resolutions.end();
}

// A saved paper value names a paper by its PWG name or by its usual name ("A4", "Letter").
std::optional<QByteArray> savedPaper(const PrinterDetails &details, const QByteArray &value)
{
    for (const Paper &paper : details.papers) {
        // The PWG name must match exactly, the usual name in any case. Either way the printer's
        // own name for the paper is returned, so a saved "a4" becomes the name that offersPaper()
        // accepts.
        if (paper.name == value
            || pageSizeOf(paper).key().compare(QString::fromLatin1(value), Qt::CaseInsensitive) == 0)
            return paper.name;
    }
    return std::nullopt;
}

// What libcups adds to a destination's options besides the job defaults: the printer's
// description and state, which are no job options.
bool isPrinterDescription(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    if (lower.startsWith("printer-"))
        return lower != "printer-resolution"; // the one job option among them
    return lower.startsWith("marker-") || lower.startsWith("member-") || lower == "device-uri"
           || lower == "auth-info-required" || lower == "uuid";
}

bool isOneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char *n) { return name.compare(n, Qt::CaseInsensitive) == 0; });
}

} // namespace

PropertyChoice startingChoice(const PrinterDetails &details, const JobOptions &savedOptions,
                              const std::optional<PropertyChoice> &chosenLast)
{
    PropertyChoice choice;

    if (chosenLast && offersPaper(details, chosenLast->paper)) {
        choice.paper = chosenLast->paper;
    } else {
        // A saved value the printer does not offer does not end the search: with media=A3 and
        // PageSize=A4 on a printer without A3, A4 is taken.
        for (const char *name : {"media", "PageSize"}) {
            if (const QByteArray *value = optionValue(savedOptions, name)) {
                if (const auto paper = savedPaper(details, *value)) {
                    choice.paper = *paper;
                    break;
                }
            }
        }
        // The default counts only if it is among the papers listed. With no papers at all the
        // choice stays empty, and jobOptionsOf() then sends no "media".
        if (choice.paper.isEmpty() && offersPaper(details, details.defaultPaper))
            choice.paper = details.defaultPaper;
        if (choice.paper.isEmpty() && !details.papers.empty())
            choice.paper = details.papers.front().name;
    }

    if (chosenLast && chosenLast->resolution && offersResolution(details, *chosenLast->resolution)) {
        choice.resolution = chosenLast->resolution;
    } else {
        for (const char *name : {"Resolution", "printer-resolution"}) {
            if (const QByteArray *value = optionValue(savedOptions, name)) {
                // Unlike a paper, a saved resolution need not be in the printer's list; it must
                // only be readable and usable.
                if (const auto dots = dotsOfName(*value); dots && isUsableResolution(*dots)) {
                    choice.resolution = dots;
                    break;
                }
            }
        }
        if (!choice.resolution)
            choice.resolution = details.defaultResolution;
        if (!choice.resolution && !details.resolutions.empty())
            choice.resolution = details.resolutions.front();
    }
    return choice;
}

JobOptions jobOptionsOf(const PrintSettings &settings, const JobOptions &saved)
{
    JobOptions options;
    if (!settings.paper.isEmpty())
        options.emplace_back("media", settings.paper);
    // One copy is sent as no option at all. Saved "copies" are always dropped below, so a saved 3
    // cannot override a chosen 1.
    if (settings.copies > 1)
        options.emplace_back("copies", QByteArray::number(settings.copies));
    if (settings.resolution) {
        // The IPP attribute for the scheduler, and the driver option a PPD queue reads.
        const QByteArray name = resolutionName(*settings.resolution);
        options.emplace_back("printer-resolution", name);
        options.emplace_back("Resolution", name);
    }
    for (const auto &[name, value] : saved) {
        // Each group goes as a whole, since a saved "PageRegion" or "media-col" left beside the
        // chosen "media" could name another paper. Where nothing was chosen, the saved paper or
        // resolution options pass through.
        const bool replaced =
            isPrinterDescription(name) || isOneOf(name, {"copies"})
            || (!settings.paper.isEmpty() && isOneOf(name, {"media", "media-col", "PageSize", "PageRegion"}))
            || (settings.resolution && isOneOf(name, {"Resolution", "printer-resolution"}));
        if (!replaced)
            options.emplace_back(name, value);
    }
    return options;
}

} // namespace print
