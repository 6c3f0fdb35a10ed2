/*
 * Turns what the scheduler reports and what the user's lpoptions save into the things a print
 * dialog needs: a list of destinations with labels, the choices to start from, a page layout and
 * the options sent with each job. Supported paper names first become a list with one paper per
 * size, and that list is what starting choices and page layouts are looked up in. A starting
 * choice falls back step by step from the last choice to the printer's first offer. The functions
 * keep no state between calls beyond two compiled patterns, so results depend on the arguments
 * alone. Paper sizes and margins are whole hundredths of a millimetre until they are converted for
 * a page size, a layout or a label.
 */
#include "print/core/PrintChoices.h"

#include "print/core/LpOptions.h"
#include "print/core/Resolution.h"

#include <QLocale>
#include <QPageSize>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace print {
namespace {

// Hundredths of a millimetre in a point.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
// Sizes that differ by no more than this are one paper (PPD sizes are rounded to points).
constexpr int kSameSizeTolerance = 100;
// The sides of a paper that can be laid out, in hundredths of a millimetre: 1 cm to 10 m.
constexpr int kMinPaperSide = 1000;
constexpr int kMaxPaperSide = 1000000;

// The first entry whose name matches wins, letter case aside. The pointer leads into `options`, so
// it holds only while that list lives unchanged; null means the option is absent.
const QByteArray *optionValue(const JobOptions &options, const char *name)
{
    for (const auto &[key, value] : options) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

// The comparison is exact, letter case included, so a usual name such as "A4" has to go through
// savedPaper first.
bool offersPaper(const PrinterDetails &details, const QByteArray &name)
{
    return std::any_of(details.papers.begin(), details.papers.end(),
                       [&](const Paper &paper) { return paper.name == name; });
}

// Both directions have to match: 600 by 600 is not found in a list that holds only 600 by 1200.
bool offersResolution(const PrinterDetails &details, Dots dots)
{
    return std::find(details.resolutions.begin(), details.resolutions.end(), dots)
           != details.resolutions.end();
}

QPageSize pageSizeOf(const Paper &paper)
{
    // Hundredths become millimetres: 21000 by 29700 is 210 by 297.
    const QSizeF millimetres(paper.width / 100.0, paper.length / 100.0);
    // The fuzzy match absorbs rounding in the sizes drivers give, so 209.9 by 297.04 mm is still
    // A4.
    const QPageSize::PageSizeId id =
        QPageSize::id(millimetres, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    // No known size was near enough, so the exact policy keeps the paper's own measures instead of
    // looking for a neighbour again.
    return QPageSize(millimetres, QPageSize::Millimeter, QString::fromLatin1(paper.name),
                     QPageSize::ExactMatch);
}

// A saved paper value names a paper by its PWG name or by its usual name ("A4", "Letter").
std::optional<QByteArray> savedPaper(const PrinterDetails &details, const QByteArray &value)
{
    // Whichever way the value matched, the printer's own name for the paper is returned, since
    // later lookups compare that name exactly. The first paper that matches wins.
    for (const Paper &paper : details.papers) {
        if (paper.name == value
            || pageSizeOf(paper).key().compare(QString::fromLatin1(value), Qt::CaseInsensitive) == 0)
            return paper.name;
    }
    return std::nullopt;
}

bool sameSize(const Paper &a, const Paper &b)
{
    // Each side is compared with its counterpart, so a paper and the same paper turned by 90
    // degrees are two sizes. 20990 and 21000 differ by 10 and count as equal; 20800 and 21000 do
    // not.
    return std::abs(a.width - b.width) <= kSameSizeTolerance
           && std::abs(a.length - b.length) <= kSameSizeTolerance;
}

bool hasMargins(const Paper &paper)
{
    // One positive edge is enough; zero and negative values count as no margin.
    return paper.left > 0 || paper.top > 0 || paper.right > 0 || paper.bottom > 0;
}

// PPD sizes for printing to the edge ("A4.Fullbleed", "Letter.Borderless") keep the word in the
// name the scheduler makes of them ("om_a-4-fullbleed_209.9x297.04mm").
bool isBorderlessName(const QByteArray &name)
{
    // Lowering the name first lets "Fullbleed" and "FULLBLEED" match as well.
    const QByteArray lower = name.toLower();
    return lower.contains("fullbleed") || lower.contains("borderless");
}

// "70.56", "8.5", "210": at most two decimals, none that are zero.
QString shortNumber(double value, const QLocale &locale)
{
    // Two decimals are written first and then trimmed: 8.5 goes from "8.50" to "8.5", and 210 from
    // "210.00" through "210." to "210".
    QString text = locale.toString(value, 'f', 2);
    const QString point = locale.decimalPoint();
    // Zeros are cut only when there is a decimal part; without this test the last zero of a plain
    // "210" would go too.
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        // The separator is left hanging once both decimals were zeros. It is taken from the
        // locale, as it may be a comma.
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QString sizeLabel(const Paper &paper, const QLocale &locale)
{
    // Only the US system switches to inches; a locale with the UK imperial system gets
    // millimetres.
    const bool inches = locale.measurementSystem() == QLocale::ImperialUSSystem;
    // The divisor is the number of hundredths of a millimetre in the unit: 21590 / 2540 is 8.5 in,
    // 7056 / 100 is 70.56 mm.
    const double unit = inches ? 2540.0 : 100.0;
    return QStringLiteral("%1 \u00d7 %2 %3")
        .arg(shortNumber(paper.width / unit, locale), shortNumber(paper.length / unit, locale),
             inches ? QStringLiteral("in") : QStringLiteral("mm"));
}

// An IPP keyword in words: "media-empty-error" is "Media empty".
QString reasonInWords(const QByteArray &keyword)
{
    QByteArray text = keyword;
    for (const char *suffix : {"-error", "-warning", "-report"}) {
        if (text.endsWith(suffix)) {
            text.chop(qsizetype(std::strlen(suffix)));
            // One suffix at most is removed, so a keyword ending in "-error-report" keeps its
            // "error".
            break;
        }
    }
    QString words = QString::fromUtf8(text).replace(u'-', u' ');
    // A keyword that was nothing but a suffix leaves no text, and there would be no first letter
    // to raise.
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

// What libcups adds to a destination's options besides the job defaults: the printer's
// description and state, which are no job options.
bool isPrinterDescription(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    // Names with this prefix are settled here and do not reach the list below.
    if (lower.startsWith("printer-"))
        return lower != "printer-resolution"; // the one job option among them
    return lower.startsWith("marker-") || lower.startsWith("member-") || lower == "device-uri"
           || lower == "auth-info-required" || lower == "uuid";
}

bool isOneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    // Whole names are compared, so "media" does not cover "media-col"; each spelling has to be
    // listed.
    return std::any_of(names.begin(), names.end(),
                       [&](const char *n) { return name.compare(n, Qt::CaseInsensitive) == 0; });
}

QString refusalText(const PrinterState &state)
{
    // There is no closing full stop, because the label puts this among other marks while
    // printerStateLine adds its own.
    const QString reason = refusalReason(state);
    return reason.isEmpty() ? QStringLiteral("Not accepting jobs")
                            : QStringLiteral("Not accepting jobs: %1").arg(reason);
}

std::optional<Dots> dotsOfName(const QByteArray &text)
{
    // "600dpi" or "360x720dpi"; the across value is the first number.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:x(\\d+))?(dpi|dpcm)$"));
    const auto match = pattern.match(QString::fromLatin1(text));
    // The result for the whole text serves as the vertical value, and for "600dpi" as both.
    const auto down = parseResolution(text.toStdString());
    if (!match.hasMatch() || !down)
        return std::nullopt;
    if (match.captured(2).isEmpty())
        return Dots{*down, *down};
    // The unit is put back on the first number, so "360x720dpi" is read here as "360dpi" and both
    // directions go through the same conversion.
    const auto across = parseResolution(match.captured(1).toStdString() + match.captured(3).toStdString());
    if (!across)
        return std::nullopt;
    return Dots{*across, *down};
}

} // namespace

QByteArray queueOf(const QByteArray &destination)
{
    // "office/draft" gives "office"; a name without a slash comes back unchanged.
    const qsizetype slash = destination.indexOf('/');
    return slash < 0 ? destination : destination.left(slash);
}

QByteArray shownText(QByteArrayView text, qsizetype limit)
{
    const QString decoded = QString::fromUtf8(text);
    QString shown;
    shown.reserve(std::min(decoded.size(), limit));
    // A space is owed rather than written: it appears only when another visible character follows,
    // which drops trailing gaps and folds a run into one. It is not owed while nothing is shown
    // yet, which drops leading ones.
    bool gap = false;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        const char32_t code = c.unicode();
        // A terminal's escape sequence goes as a whole: ESC [ (or CSI, U+009B), its parameters
        // and its final character; ESC ] up to BEL or ESC \; or ESC and the one after it.
        if (code == 0x1b || code == 0x9b) {
            const qsizetype size = decoded.size();
            // Reading past the end gives 0, which fails the range tests below, so a sequence cut
            // off by the end of the text needs no checks of its own.
            const auto at = [&](qsizetype j) { return j < size ? decoded[j].unicode() : char16_t(0); };
            qsizetype j = i + 1;
            if (code == 0x9b || at(j) == u'[') {
                // After ESC, `j` stands on the bracket and has to pass it; after the
                // single-character CSI it is already at the parameters.
                j += code == 0x1b ? 1 : 0;
                // In ESC [ 1 ; 3 1 m this passes "1;31", and the "m" is then taken as the final
                // character.
                while (j < size && at(j) >= 0x20 && at(j) <= 0x3f)
                    ++j;
                // If something else follows the parameters, it is not swallowed but handled by the
                // main loop as ordinary input.
                if (at(j) >= 0x40 && at(j) <= 0x7e)
                    ++j;
            } else if (at(j) == u']') {
                ++j;
                // Without a terminator this runs to the end of the text, and all of the rest is
                // dropped.
                while (j < size && at(j) != 0x07 && !(at(j) == 0x1b && at(j + 1) == u'\\'))
                    ++j;
                j += at(j) == 0x07 ? 1 : j < size ? 2 : 0;
            } else if (j < size) {
                ++j;
            }
            // The loop's own increment then lands on the first character after the sequence.
            i = j - 1;
            gap = !shown.isEmpty();
            continue;
        }
        // Direction overrides and isolates would turn the text around the name they follow.
        const bool overridesDirection = (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
        if (c.category() == QChar::Other_Control || c.isSpace() || overridesDirection) {
            gap = !shown.isEmpty();
            continue;
        }
        // The limit is tested only when a further visible character turns up, so a text that just
        // fits gets no ellipsis. As a surrogate pair is counted at its second half, the cut falls
        // before a pair and not inside it.
        if (characters == limit) {
            shown += u'\u2026';
            break;
        }
        if (gap) {
            shown += u' ';
            gap = false;
        }
        shown += c;
        // A pair of surrogates is one character.
        if (!c.isHighSurrogate())
            ++characters;
    }
    return shown.toUtf8();
}

std::vector<Destination> destinationsOf(const std::vector<Destination> &queues, const LpOptions &options,
                                        const QByteArray &defaultDestination)
{
    std::vector<Destination> destinations;
    // The name has to be final before this is called, since both the default mark and the saved
    // options are looked up by it.
    const auto add = [&](Destination destination) {
        destination.isDefault = destination.name.compare(defaultDestination, Qt::CaseInsensitive) == 0;
        destination.options = savedOptionsOf(options, destination.name);
        destinations.push_back(std::move(destination));
    };
    const QByteArray defaultQueue = queueOf(defaultDestination);
    for (const Destination &queue : queues) {
        add(queue);
        std::vector<QByteArray> instances = instancesOf(options, queue.name);
        // With the default "office/draft" and no saved instance of that name, "office/draft" is
        // added after its queue. The slash test keeps a default that is a plain queue from being
        // listed twice, and the search does the same for an instance already saved.
        if (defaultDestination.contains('/') && queue.name.compare(defaultQueue, Qt::CaseInsensitive) == 0
            && std::none_of(instances.begin(), instances.end(), [&](const QByteArray &name) {
                   return name.compare(defaultDestination, Qt::CaseInsensitive) == 0;
               }))
            instances.push_back(queue.name + defaultDestination.mid(defaultQueue.size()));
        for (QByteArray &instance : instances) {
            // The copy carries the queue's description, location and state; only the name differs
            // until `add` fills in the rest.
            Destination copy = queue;
            copy.name = std::move(instance);
            add(std::move(copy));
        }
    }
    return destinations;
}

QString refusalReason(const PrinterState &state)
{
    if (!state.message.trimmed().isEmpty()) {
        QString message = QString::fromUtf8(state.message.trimmed());
        // Callers continue or close the sentence themselves, so full stops at the end would be
        // doubled.
        while (message.endsWith(u'.'))
            message.chop(1);
        return message;
    }
    QStringList words;
    // "media-empty-error" and "toner-low-warning" become "Media empty, Toner low"; "paused" alone
    // gives an empty text.
    for (const QByteArray &reason : state.reasons) {
        // A paused printer says so by its state.
        if (reason != "paused")
            words.append(reasonInWords(reason));
    }
    return words.join(QStringLiteral(", "));
}

QString printerLabel(const Destination &destination)
{
    const QString name = QString::fromUtf8(shownText(destination.name));
    const QByteArray &description = destination.description;
    QString label = name;
    // An instance is also compared by its queue: "office/draft" described as "office" is shown by
    // its name alone. Both texts are filled in by one call, so a "%2" inside a description stays
    // as it is.
    if (!description.isEmpty() && description != destination.name
        && description != queueOf(destination.name))
        label = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(shownText(description)), name);
    if (!destination.location.isEmpty())
        label += QStringLiteral(" \u2014 ") + QString::fromUtf8(shownText(destination.location));
    QStringList marks;
    if (destination.isDefault)
        marks.append(QStringLiteral("Default"));
    if (destination.state.activity == PrinterState::Activity::Paused)
        marks.append(QStringLiteral("Paused"));
    // Accepting jobs is independent of being paused, so both marks can appear.
    if (!destination.state.acceptingJobs)
        marks.append(refusalText(destination.state));
    if (!marks.isEmpty())
        label += QStringLiteral(" \u2014 ") + marks.join(QStringLiteral(", "));
    return label;
}

QString printerStateLine(const PrinterState &state)
{
    // Refusal is tested before the pause: a printer that takes no jobs has no waiting sheets to
    // speak of.
    if (!state.acceptingJobs)
        return refusalText(state) + u'.';
    if (state.activity == PrinterState::Activity::Paused)
        return QStringLiteral("Paused: the sheets wait in its queue until it is resumed.");
    return {};
}

QByteArray preselectedPrinter(const std::vector<Destination> &destinations,
                              const QByteArray &chosenLast)
{
    if (destinations.empty())
        return {};
    const auto named = [&](const QByteArray &name) {
        return std::find_if(destinations.begin(), destinations.end(),
                            [&](const Destination &d) { return d.name == name; });
    };
    // The last choice is matched exactly and returned only while listed, so a removed printer
    // falls through to the default.
    if (!chosenLast.isEmpty() && named(chosenLast) != destinations.end())
        return chosenLast;
    const auto fallback = std::find_if(destinations.begin(), destinations.end(),
                                       [](const Destination &d) { return d.isDefault; });
    return fallback != destinations.end() ? fallback->name : destinations.front().name;
}

PropertyChoice startingChoice(const PrinterDetails &details, const JobOptions &savedOptions,
                              const std::optional<PropertyChoice> &chosenLast)
{
    // Paper and resolution are settled separately, so one may come from the last choice and the
    // other from the printer's defaults.
    PropertyChoice choice;

    if (chosenLast && offersPaper(details, chosenLast->paper)) {
        choice.paper = chosenLast->paper;
    } else {
        // "media" is asked before "PageSize". A value that names no offered paper does not end the
        // search; the next option is tried.
        for (const char *name : {"media", "PageSize"}) {
            if (const QByteArray *value = optionValue(savedOptions, name)) {
                if (const auto paper = savedPaper(details, *value)) {
                    choice.paper = *paper;
                    break;
                }
            }
        }
        // The printer's default has to be in the offered list too, as pageLayoutOf looks the paper
        // up there.
        if (choice.paper.isEmpty() && offersPaper(details, details.defaultPaper))
            choice.paper = details.defaultPaper;
        // With no papers at all the choice stays empty, and pageLayoutOf then uses its fallback
        // size.
        if (choice.paper.isEmpty() && !details.papers.empty())
            choice.paper = details.papers.front().name;
    }

    if (chosenLast && chosenLast->resolution && offersResolution(details, *chosenLast->resolution)) {
        choice.resolution = chosenLast->resolution;
    } else {
        for (const char *name : {"Resolution", "printer-resolution"}) {
            if (const QByteArray *value = optionValue(savedOptions, name)) {
                // A saved value is held to the usable range and not to the printer's list, unlike
                // the last choice above.
                if (const auto dots = dotsOfName(*value); dots && isUsableResolution(*dots)) {
                    choice.resolution = dots;
                    break;
                }
            }
        }
        if (!choice.resolution)
            choice.resolution = details.defaultResolution;
        // If this finds nothing either, the resolution stays unset and dotsPerInchOf supplies 300.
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
    // The unit is the number of hundredths of a millimetre in it: 8.5 in is 21590 and 210 mm is
    // 21000.
    const double unit = match.captured(3) == QLatin1String("in") ? 2540.0 : 100.0;
    // Rounding matters because a product of decimals may land just below the whole number, which
    // truncation would make one too small.
    const int width = int(std::lround(match.captured(1).toDouble() * unit));
    const int length = int(std::lround(match.captured(2).toDouble() * unit));
    // The pattern accepts zeros, so "0x0mm" gets this far.
    if (width <= 0 || length <= 0)
        return std::nullopt;
    return std::make_pair(width, length);
}

bool isUsableResolution(Dots dots)
{
    // Both limits are included, and each direction has to lie within them: 600 by 36 is refused.
    const auto usable = [](int value) { return value >= kMinDotsPerInch && value <= kMaxDotsPerInch; };
    return usable(dots.x) && usable(dots.y);
}

std::vector<Paper> papersOf(const std::vector<QByteArray> &supported,
                            const std::vector<Paper> &described)
{
    const auto usableSide = [](int side) { return side >= kMinPaperSide && side <= kMaxPaperSide; };
    std::vector<Paper> papers;
    for (const QByteArray &name : supported) {
        const auto size = paperSizeOfName(name);
        // A size the name does not give cannot be laid out; nor can one no paper has.
        if (!size || !usableSide(size->first) || !usableSide(size->second))
            continue;
        // The margins start at zero and stay so for borderless papers and for those with no
        // description.
        Paper paper{name, size->first, size->second, 0, 0, 0, 0, {}};
        const bool borderless = isBorderlessName(name);
        if (!borderless) {
            // The same size may be described with margins and without: the margins count.
            const Paper *margins = nullptr;
            // The first description of this size is taken, and a later one replaces it only if the
            // first has no margins and the later one has. The pointer leads into `described`,
            // which is not changed here.
            for (const Paper &media : described) {
                if (sameSize(media, paper) && (!margins || (!hasMargins(*margins) && hasMargins(media))))
                    margins = &media;
            }
            if (margins) {
                // A negative margin counts as none, which keeps the test of the printable area
                // below meaningful.
                paper.left = std::max(0, margins->left);
                paper.top = std::max(0, margins->top);
                paper.right = std::max(0, margins->right);
                paper.bottom = std::max(0, margins->bottom);
            }
        }
        // Margins that meet or cross leave nothing to print on.
        if (qint64(paper.left) + paper.right >= paper.width || qint64(paper.top) + paper.bottom >= paper.length)
            continue;
        // "om_a-4-fullbleed_209.9x297.04mm" is 20990 by 29704 and so meets "iso_a4_210x297mm" at
        // 21000 by 29700 here.
        const auto same = std::find_if(papers.begin(), papers.end(),
                                       [&](const Paper &p) { return sameSize(p, paper); });
        // A bordered paper takes over the place of a borderless one of its size, so the order of
        // the list stays that of the first names. In other cases the earlier entry stands.
        if (same == papers.end())
            papers.push_back(paper);
        else if (isBorderlessName(same->name) && !borderless)
            *same = paper;
    }
    return papers;
}

QPageLayout pageLayoutOf(const PrinterDetails &details, const QByteArray &paper,
                         const QPageSize &fallback)
{
    const auto found = std::find_if(details.papers.begin(), details.papers.end(),
                                    [&](const Paper &p) { return p.name == paper; });
    // An empty name and a paper no longer offered both end here.
    if (found == details.papers.end())
        return QPageLayout(fallback, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // The layout measures in points, so the margins are converted to match: 635 hundredths of a
    // millimetre is 18 points.
    const QMarginsF margins(found->left * kPointsPerHundredthMm, found->top * kPointsPerHundredthMm,
                            found->right * kPointsPerHundredthMm,
                            found->bottom * kPointsPerHundredthMm);
    // The layout starts without margins, which are set below once the mode allows any value.
    QPageLayout layout(pageSizeOf(*found), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // Margins wider than the paper leave no printable area rather than an invalid layout.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    // Back in standard mode the margins count again; in full page mode the printable area would
    // cover the whole sheet.
    layout.setMode(QPageLayout::StandardMode);
    return layout;
}

int dotsPerInchOf(const std::optional<Dots> &resolution)
{
    // 360x720 gives 720. A missing resolution or a vertical value of zero or less gives the
    // fallback.
    return resolution && resolution->y > 0 ? resolution->y : kFallbackDotsPerInch;
}

QByteArray resolutionName(Dots dots)
{
    // The across value comes first, in the order dotsOfName reads it, so "360x720dpi" survives
    // being saved and read back.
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

QString paperLabel(const Paper &paper, const QLocale &locale)
{
    QString label;
    // This has to come first: a custom paper of 210 by 297 mm would otherwise be called "A4".
    // After it come the known size, then a registered name that starts with a letter. The cast
    // there is needed because std::isalpha is undefined for negative char values.
    if (paper.name.startsWith("custom_"))
        label = sizeLabel(paper, locale);
    else if (const QPageSize size = pageSizeOf(paper); size.id() != QPageSize::Custom)
        label = size.name();
    else if (!paper.standardName.isEmpty() && std::isalpha(static_cast<unsigned char>(paper.standardName[0])))
        label = QString::fromUtf8(paper.standardName);
    else
        label = sizeLabel(paper, locale);
    // The mark depends on the name and not on the margins, and is added to whichever label was
    // chosen, as in "A4 (borderless)".
    if (isBorderlessName(paper.name))
        label += QStringLiteral(" (borderless)");
    return label;
}

JobOptions jobOptionsOf(const PrintSettings &settings, const JobOptions &saved)
{
    JobOptions options;
    if (!settings.paper.isEmpty())
        options.emplace_back("media", settings.paper);
    // A single copy is not sent as an option.
    if (settings.copies > 1)
        options.emplace_back("copies", QByteArray::number(settings.copies));
    if (settings.resolution) {
        // The IPP attribute for the scheduler, and the driver option a PPD queue reads.
        const QByteArray name = resolutionName(*settings.resolution);
        options.emplace_back("printer-resolution", name);
        options.emplace_back("Resolution", name);
    }
    for (const auto &[name, value] : saved) {
        // Saved copies are dropped even when the dialog asks for one, so a saved "copies=3" cannot
        // slip in. Paper and resolution options give way only when the dialog chose one; otherwise
        // the saved ones pass through. All names for the same thing go together, since a leftover
        // "PageSize" could contradict the chosen "media".
        const bool replaced =
            isPrinterDescription(name) || isOneOf(name, {"copies"})
            || (!settings.paper.isEmpty() && isOneOf(name, {"media", "media-col", "PageSize", "PageRegion"}))
            || (settings.resolution && isOneOf(name, {"Resolution", "printer-resolution"}));
        if (!replaced)
            options.emplace_back(name, value);
    }
    return options;
}

QString stoppedRunMessage(const QString &reason, int sheetsSent)
{
    // The reason should come without a full stop, as the sentence goes on after it.
    if (sheetsSent <= 0)
        return reason + QStringLiteral("; no sheet was sent");
    if (sheetsSent == 1)
        return reason + QStringLiteral("; 1 sheet was sent");
    // The number is filled into the literal before the two are joined, so a percent sign in the
    // reason is left alone.
    return reason + QStringLiteral("; %1 sheets were sent").arg(sheetsSent);
}

} // namespace print
