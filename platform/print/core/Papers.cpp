#include "print/core/Papers.h"

#include <QLocale>
#include <QPageSize>
#include <QRegularExpression>
#include <QSizeF>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace print {
namespace {

// Hundredths of a millimetre in a point.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
// Sizes that differ by no more than this are one paper (PPD sizes are rounded to points).
constexpr int kSameSizeTolerance = 100;
// The sides of a paper that can be laid out, in hundredths of a millimetre: 1 cm to 10 m.
constexpr int kMinPaperSide = 1000;
constexpr int kMaxPaperSide = 1000000;

bool sameSize(const Paper &a, const Paper &b)
{
    return std::abs(a.width - b.width) <= kSameSizeTolerance
           && std::abs(a.length - b.length) <= kSameSizeTolerance;
}

bool hasMargins(const Paper &paper)
{
    return paper.left > 0 || paper.top > 0 || paper.right > 0 || paper.bottom > 0;
}

// PPD sizes for printing to the edge ("A4.Fullbleed", "Letter.Borderless") keep the word in the
// name the scheduler makes of them ("om_a-4-fullbleed_209.9x297.04mm").
bool isBorderlessName(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower.contains("fullbleed") || lower.contains("borderless");
}

// "70.56", "8.5", "210": at most two decimals, none that are zero.
QString shortNumber(double value, const QLocale &locale)
{
    QString text = locale.toString(value, 'f', 2);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QString sizeLabel(const Paper &paper, const QLocale &locale)
{
    const bool inches = locale.measurementSystem() == QLocale::ImperialUSSystem;
    const double unit = inches ? 2540.0 : 100.0;
    return QStringLiteral("%1 \u00d7 %2 %3")
        .arg(shortNumber(paper.width / unit, locale), shortNumber(paper.length / unit, locale),
             inches ? QStringLiteral("in") : QStringLiteral("mm"));
}

} // namespace

std::optional<std::pair<int, int>> paperSizeOfName(const QByteArray &name)
{
    // class_name_WxHunit, the size being the last part.
    static const QRegularExpression pattern(
        QStringLiteral("_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(in|mm)$"));
    const auto match = pattern.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return std::nullopt;
    const double unit = match.captured(3) == QLatin1String("in") ? 2540.0 : 100.0;
    const int width = int(std::lround(match.captured(1).toDouble() * unit));
    const int length = int(std::lround(match.captured(2).toDouble() * unit));
    if (width <= 0 || length <= 0)
        return std::nullopt;
    return std::make_pair(width, length);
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
        Paper paper{name, size->first, size->second, 0, 0, 0, 0, {}};
        const bool borderless = isBorderlessName(name);
        if (!borderless) {
            // The same size may be described with margins and without: the margins count.
            const Paper *margins = nullptr;
            for (const Paper &media : described) {
                if (sameSize(media, paper) && (!margins || (!hasMargins(*margins) && hasMargins(media))))
                    margins = &media;
            }
            if (margins) {
                paper.left = std::max(0, margins->left);
                paper.top = std::max(0, margins->top);
                paper.right = std::max(0, margins->right);
                paper.bottom = std::max(0, margins->bottom);
            }
        }
        // Margins that meet or cross leave nothing to print on.
        if (qint64(paper.left) + paper.right >= paper.width || qint64(paper.top) + paper.bottom >= paper.length)
            continue;
        const auto same = std::find_if(papers.begin(), papers.end(),
                                       [&](const Paper &p) { return sameSize(p, paper); });
        if (same == papers.end())
            papers.push_back(paper);
        else if (isBorderlessName(same->name) && !borderless)
            *same = paper;
    }
    return papers;
}

QPageSize pageSizeOf(const Paper &paper)
{
    const QSizeF millimetres(paper.width / 100.0, paper.length / 100.0);
    const QPageSize::PageSizeId id =
        QPageSize::id(millimetres, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    return QPageSize(millimetres, QPageSize::Millimeter, QString::fromLatin1(paper.name),
                     QPageSize::ExactMatch);
}

QPageLayout pageLayoutOf(const PrinterDetails &details, const QByteArray &paper,
                         const QPageSize &fallback)
{
    const auto found = std::find_if(details.papers.begin(), details.papers.end(),
                                    [&](const Paper &p) { return p.name == paper; });
    if (found == details.papers.end())
        return QPageLayout(fallback, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    const QMarginsF margins(found->left * kPointsPerHundredthMm, found->top * kPointsPerHundredthMm,
                            found->right * kPointsPerHundredthMm,
                            found->bottom * kPointsPerHundredthMm);
    QPageLayout layout(pageSizeOf(*found), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // Margins wider than the paper leave no printable area rather than an invalid layout.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    layout.setMode(QPageLayout::StandardMode);
    return layout;
}

QString paperLabel(const Paper &paper, const QLocale &locale)
{
    QString label;
    if (paper.name.startsWith("custom_"))
        label = sizeLabel(paper, locale);
    else if (const QPageSize size = pageSizeOf(paper); size.id() != QPageSize::Custom)
        label = size.name();
    else if (!paper.standardName.isEmpty() && std::isalpha(static_cast<unsigned char>(paper.standardName[0])))
        label = QString::fromUtf8(paper.standardName);
    else
        label = sizeLabel(paper, locale);
    if (isBorderlessName(paper.name))
        label += QStringLiteral(" (borderless)");
    return label;
}

} // namespace print
