/*
 * Runs poppler's command-line tools on a PDF and measures what they give back. The text of pdfinfo
 * is searched for the page count or size; pdftoppm draws just one rectangle of one page into a
 * temporary grey image, whose pixels are then added up into lines or scanned for ink. A tool that
 * fails throws std::runtime_error, while pdfinfo text without the expected line gives -1 or an
 * invalid size.
 */
#include "PageReadback.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace print::testing {
namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started, so a missing tool ends
    // here too, as does one still running after 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed: %2")
                                     .arg(program, QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QImage rasterise(const QString &pdf, int page, int dpi, const QRect &area)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
         QStringLiteral("-x"), QString::number(area.x()), QStringLiteral("-y"), QString::number(area.y()),
         QStringLiteral("-W"), QString::number(area.width()), QStringLiteral("-H"),
         QString::number(area.height()), pdf, root});
    // -singlefile makes the tool write exactly root.pgm, with no page number in the name. The
    // pixels are in memory before `dir` deletes the file on return.
    QImage image(root + QStringLiteral(".pgm"));
    // Callers take positions in this image as device pixels of `area`; an image of another size
    // would give wrong measurements instead of an error.
    if (image.isNull() || image.size() != area.size())
        throw std::runtime_error("pdftoppm gave no image of the size asked for");
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QString pdfinfo(const QString &pdf, int page = 1)
{
    return run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                           QString::number(page), pdf});
}

} // namespace

int pageCount(const QString &pdf)
{
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption)
                           .match(pdfinfo(pdf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF pageSizeInPoints(const QString &pdf, int page)
{
    // Asked for a page range, pdfinfo puts the number into the line, as in "Page    1 size: 612 x
    // 792 pts".
    const auto match = QRegularExpression(QStringLiteral("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page),
                                          QRegularExpression::MultilineOption)
                           .match(pdfinfo(pdf, page));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

std::vector<RuledLine> linesAcross(const QString &pdf, int dpi, const QRect &columns, int page)
{
    const QImage image = rasterise(pdf, page, dpi, columns);
    std::vector<RuledLine> lines;
    RuledLine current;
    double weighted = 0;
    for (int row = 0; row < image.height(); ++row) {
        const uchar *pixels = image.constScanLine(row);
        double ink = 0;
        for (int column = 0; column < image.width(); ++column)
            ink += (255 - pixels[column]) / 255.0;
        ink /= image.width();
        // Rows with 2% ink or less separate lines. With columns.y() at 100, row 10 fully black and
        // row 11 half grey give a thickness of 1.5 and a centre of (110.5 + 0.5 * 111.5) / 1.5 =
        // 110.83.
        if (ink > 0.02) {
            current.thickness += ink;
            weighted += ink * (columns.y() + row + 0.5); // a row's middle
        } else if (current.thickness > 0) {
            current.centre = weighted / current.thickness;
            lines.push_back(current);
            current = RuledLine();
            weighted = 0;
        }
    }
    // A line that reaches the last row has no blank row after it to close it.
    if (current.thickness > 0) {
        current.centre = weighted / current.thickness;
        lines.push_back(current);
    }
    return lines;
}

std::pair<int, int> inkSpan(const QString &pdf, int dpi, int y, int pageWidth, int page)
{
    const QImage image = rasterise(pdf, page, dpi, QRect(0, y, pageWidth, 1));
    const uchar *pixels = image.constScanLine(0);
    int first = -1;
    int last = -1;
    for (int column = 0; column < image.width(); ++column) {
        // Grey 191 is 64/255 = 25.1% ink and counts; 192 is 24.7% and does not. Gaps between the
        // first and last inked column are ignored.
        if (pixels[column] < 192) {
            if (first < 0)
                first = column;
            last = column;
        }
    }
    return {first, last};
}

} // namespace print::testing
