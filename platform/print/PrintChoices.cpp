/*
 * Decides which printer, paper and resolution a print starts with, and turns the result into a
 * page layout, job options and the texts shown to the user. Every function here is free of state:
 * details, saved options and earlier choices come in as arguments, and a missing answer goes back
 * as an empty value. Paper sizes stay in hundredths of a millimetre until pageSizeOf and
 * pageLayoutOf convert them. Papers built by papersOf are matched again by exact name, so a name
 * has to stay unaltered from the choice through to the layout and the job.
 */
#include "PrintChoices.h"

#include "Resolution.h"

#include <QLocale>
#include <QPageSize>
#include <QRegularExpression>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace print {
namespace {

// Hundredths of a millimetre in a point.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
// Sizes that differ by no more than this are one paper (PPD sizes are rounded to points).
constexpr int kSameSizeTolerance = 100;

// The pointer refers into `options`, so it is good only while that list lives unchanged. The first
// entry of that name wins, and null means there is none, which differs from an empty value.
const QByteArray *optionValue(const JobOptions &options, const char *name)
{
    for (const auto &[key, value] : options) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

// Compares the full name exactly, so "A4" does not find iso_a4_210x297mm; savedPaper handles such
// short names.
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

QPageSize pageSizeOf(const Paper &paper)
{
    // Hundredths become millimetres: 21000 by 29700 gives 210 by 297, which the fuzzy match
    // recognises as A4.
    const QSizeF millimetres(paper.width / 100.0, paper.length / 100.0);
    const QPageSize::PageSizeId id =
        QPageSize::id(millimetres, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    // A size near no standard one keeps its exact measures and takes the paper's own name, which
    // paperLabel then shows.
    return QPageSize(millimetres, QPageSize::Millimeter, QString::fromLatin1(paper.name),
                     QPageSize::ExactMatch);
}

// A saved paper value names a paper by its PWG name or by its usual name ("A4", "Letter").
std::optional<QByteArray> savedPaper(const PrinterDetails &details, const QByteArray &value)
{
    for (const Paper &paper : details.papers) {
        if (paper.name == value
            || pageSizeOf(paper).key().compare(QString::fromLatin1(value), Qt::CaseInsensitive) == 0)
            return paper.name;
    }
    return std::nullopt;
}

std::optional<Dots> dotsOfName(const QByteArray &text)
{
    // "600dpi" or "360x720dpi"; the across value is the first number.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:x(\\d+))?(dpi|dpcm)$"));
    // Both the pattern and the parser must accept the text; one of them alone is not enough.
    const auto match = pattern.match(QString::fromLatin1(text));
    const auto down = parseResolution(text.toStdString());
    if (!match.hasMatch() || !down)
        return std::nullopt;
    if (match.captured(2).isEmpty())
        return Dots{*down, *down};
    // The across number gets its unit back before it is parsed: "360x720dpi" is read again as
    // "360dpi", giving x 360 beside the down value from the whole text.
    const auto across = parseResolution(match.captured(1).toStdString() + match.captured(3).toStdString());
    if (!across)
        return std::nullopt;
    return Dots{*across, *down};
}

} // namespace

QByteArray preselectedPrinter(const std::vector<Destination> &destinations,
                              const QByteArray &chosenLast)
{
    // This check has to come first, because the last fallback below takes the front element.
    if (destinations.empty())
        return {};
    const auto named = [&](const QByteArray &name) {
        return std::find_if(destinations.begin(), destinations.end(),
                            [&](const Destination &d) { return d.name == name; });
    };
    // The printer chosen last may be gone from the list by now; then the default printer is taken,
    // or else the first one listed.
    if (!chosenLast.isEmpty() && named(chosenLast) != destinations.end())
        return chosenLast;
    const auto fallback = std::find_if(destinations.begin(), destinations.end(),
                                       [](const Destination &d) { return d.isDefault; });
    return fallback != destinations.end() ? fallback->name : destinations.front().name;
}

// Paper and resolution are settled separately, so a last choice whose paper is no longer offered
// can still supply the resolution. Either may stay empty when nothing names one; jobOptionsOf then
// leaves it out of the job.
PropertyChoice startingChoice(const PrinterDetails &details, const JobOptions &savedOptions,
                              const std::optional<PropertyChoice> &chosenLast)
{
    PropertyChoice choice;

    if (chosenLast && offersPaper(details, chosenLast->paper)) {
        choice.paper = chosenLast->paper;
    } else {
        // A "media" value that matches no offered paper does not end the search: "PageSize" is
        // tried next, then the printer's default, then its first paper.
        for (const char *name : {"media", "PageSize"}) {
            if (const QByteArray *value = optionValue(savedOptions, name)) {
                if (const auto paper = savedPaper(details, *value)) {
                    choice.paper = *paper;
                    break;
                }
            }
        }
        if (choice.paper.isEmpty() && offersPaper(details, details.defaultPaper))
            choice.paper = details.defaultPaper;
        if (choice.paper.isEmpty() && !details.papers.empty())
            choice.paper = details.papers.front().name;
    }

    if (chosenLast && chosenLast->resolution && offersResolution(details, *chosenLast->resolution)) {
        choice.resolution = chosenLast->resolution;
    } else {
        // Unlike a paper, a saved resolution only has to be readable; it is not looked up among
        // those the printer lists.
        for (const char *name : {"Resolution", "printer-resolution"}) {
            if (const QByteArray *value = optionValue(savedOptions, name)) {
                if (const auto dots = dotsOfName(*value)) {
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

std::optional<std::pair<int, int>> paperSizeOfName(const QByteArray &name)
{
    // class_name_WxHunit, the size being the last part.
    static const QRegularExpression pattern(
        QStringLiteral("_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(in|mm)$"));
    const auto match = pattern.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return std::nullopt;
    // Hundredths of a millimetre per unit: na_letter_8.5x11in gives 21590 by 27940, and
    // iso_a4_210x297mm gives 21000 by 29700.
    const double unit = match.captured(3) == QLatin1String("in") ? 2540.0 : 100.0;
    const int width = int(std::lround(match.captured(1).toDouble() * unit));
    const int length = int(std::lround(match.captured(2).toDouble() * unit));
    if (width <= 0 || length <= 0)
        return std::nullopt;
    return std::make_pair(width, length);
}

// Keeps the order of `supported`, which matters because startingChoice may fall back to the first
// paper. Only the margins come from `described`; the size is always the one in the name.
std::vector<Paper> papersOf(const std::vector<QByteArray> &supported,
                            const std::vector<Paper> &described)
{
    std::vector<Paper> papers;
    for (const QByteArray &name : supported) {
        const auto size = paperSizeOfName(name);
        if (!size)
            continue; // a size the name does not give cannot be laid out
        Paper paper{name, size->first, size->second, 0, 0, 0, 0};
        for (const Paper &media : described) {
            // Both sides must agree within 1 mm. An A4 of 595 by 842 points is about 20990 by
            // 29704, so it matches 21000 by 29700, while Letter is 590 off in width. The first
            // match wins, and without one the margins stay zero.
            if (std::abs(media.width - paper.width) <= kSameSizeTolerance
                && std::abs(media.length - paper.length) <= kSameSizeTolerance) {
                paper.left = media.left;
                paper.top = media.top;
                paper.right = media.right;
                paper.bottom = media.bottom;
                break;
            }
        }
        papers.push_back(paper);
    }
    return papers;
}

QPageLayout pageLayoutOf(const PrinterDetails &details, const QByteArray &paper,
                         const QPageSize &fallback)
{
    const auto found = std::find_if(details.papers.begin(), details.papers.end(),
                                    [&](const Paper &p) { return p.name == paper; });
    if (found == details.papers.end())
        return QPageLayout(fallback, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // A margin of 423 hundredths of a millimetre becomes about 12 points, the unit the layout is
    // created with.
    const QMarginsF margins(found->left * kPointsPerHundredthMm, found->top * kPointsPerHundredthMm,
                            found->right * kPointsPerHundredthMm,
                            found->bottom * kPointsPerHundredthMm);
    QPageLayout layout(pageSizeOf(*found), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // Margins wider than the paper leave no printable area rather than an invalid layout.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    // Full-page mode leaves margins out of the paint rectangle, so the mode must be switched back
    // for them to count.
    layout.setMode(QPageLayout::StandardMode);
    return layout;
}

// The down value stands for both directions: 360 by 720 gives 720.
int dotsPerInchOf(const std::optional<Dots> &resolution)
{
    return resolution && resolution->y > 0 ? resolution->y : kFallbackDotsPerInch;
}

// Writes the form dotsOfName reads: 600 by 600 becomes "600dpi", and 360 by 720 becomes
// "360x720dpi".
QByteArray resolutionName(Dots dots)
{
    if (dots.x == dots.y)
        return QByteArray::number(dots.y) + "dpi";
    return QByteArray::number(dots.x) + 'x' + QByteArray::number(dots.y) + "dpi";
}

QString resolutionLabel(Dots dots)
{
    if (dots.x == dots.y)
        return QStringLiteral("%1 dpi").arg(dots.y);
    return QStringLiteral("%1 \u00d7 %2 dpi").arg(dots.x).arg(dots.y);
}

QString paperLabel(const Paper &paper)
{
    return pageSizeOf(paper).name();
}

JobOptions jobOptionsOf(const PrintSettings &settings)
{
    JobOptions options;
    if (!settings.paper.isEmpty())
        options.emplace_back("media", settings.paper);
    // A single copy adds no option.
    if (settings.copies > 1)
        options.emplace_back("copies", QByteArray::number(settings.copies));
    if (settings.resolution) {
        // The IPP attribute for the scheduler, and the driver option a PPD queue reads.
        const QByteArray name = resolutionName(*settings.resolution);
        options.emplace_back("printer-resolution", name);
        options.emplace_back("Resolution", name);
    }
    return options;
}

// The count is appended to the reason, with a wording of its own for none and for one, so the user
// knows how much of the run went out.
QString stoppedRunMessage(const QString &reason, int sheetsSent)
{
    if (sheetsSent <= 0)
        return reason + QStringLiteral("; no sheet was sent");
    if (sheetsSent == 1)
        return reason + QStringLiteral("; 1 sheet was sent");
    return reason + QStringLiteral("; %1 sheets were sent").arg(sheetsSent);
}

} // namespace print
