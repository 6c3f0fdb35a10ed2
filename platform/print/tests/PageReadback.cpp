/*
 * Renders PDF pages with poppler's command-line tools and measures the ink in the pixels. There
 * are two routes: a grey crop rendered afresh for a single reading, and a whole colour page that
 * PageImage keeps for many readings. Both hand their pixels as ink shares from 0 to 1 to the same
 * line finder, which reports positions in page pixels. A tool that fails or gives an unusable
 * image throws std::runtime_error, while pdfinfo output without the expected line gives -1 or an
 * empty size.
 */
#include "print/tests/PageReadback.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace print::testing {
namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false both when the program could not be started and when it runs past 60
    // seconds, so a missing tool ends here too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed: %2")
                                     .arg(program, QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// `area` is in pixels at `dpi`, from the page's top left corner. The image is loaded into memory
// before the temporary folder goes.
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
    // With -singlefile pdftoppm adds no page number to the name, and with -gray the ending is
    // .pgm.
    QImage image(root + QStringLiteral(".pgm"));
    if (image.isNull() || image.size() != area.size())
        throw std::runtime_error("pdftoppm gave no image of the size asked for");
    // One byte a pixel, which the callers rely on when they index a scan line by column.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Lines across `length` rows (or columns) from `first`, the ink of each averaged along the
// `spanLength` pixels of it.
template <typename InkAt>
std::vector<RuledLine> linesIn(int first, int length, int spanLength, InkAt inkAt)
{
    std::vector<RuledLine> lines;
    RuledLine current;
    double weighted = 0;
    // Runs one step past the end, with no ink, so that a line touching the last row is closed and
    // kept.
    for (int i = 0; i <= length; ++i) {
        double ink = 0;
        if (i < length) {
            for (int j = 0; j < spanLength; ++j)
                ink += inkAt(i, j);
            ink /= spanLength;
        }
        // Rows with 2% ink or less count as blank and end a line. Otherwise the ink adds up to the
        // thickness and weights the centre: rows 10, 11 and 12 with 0.5, 1 and 0.5 give a
        // thickness of 2 and a centre of 23 / 2 = 11.5.
        if (ink > 0.02) {
            current.thickness += ink;
            weighted += ink * (first + i + 0.5); // a pixel's middle
        } else if (current.thickness > 0) {
            current.centre = weighted / current.thickness;
            lines.push_back(current);
            current = RuledLine();
            weighted = 0;
        }
    }
    return lines;
}

QString pdfinfo(const QString &pdf, int page = 1)
{
    return run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                           QString::number(page), pdf});
}

} // namespace

int pageCount(const QString &pdf)
{
    // MultilineOption lets ^ match at the start of each line, as "Pages:" is not the first line of
    // the output.
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption)
                           .match(pdfinfo(pdf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF pageSizeInPoints(const QString &pdf, int page)
{
    // pdfinfo puts the page number into the size line when it is given a page range, hence the
    // number in the pattern.
    const auto match = QRegularExpression(QStringLiteral("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page),
                                          QRegularExpression::MultilineOption)
                           .match(pdfinfo(pdf, page));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

std::vector<RuledLine> linesAcross(const QString &pdf, int dpi, const QRect &columns, int page)
{
    const QImage image = rasterise(pdf, page, dpi, columns);
    // Grey 255 is no ink and 0 is full ink. The crop's rows start at 0, so columns.y() is passed
    // to bring the centres back to page rows.
    return linesIn(columns.y(), image.height(), image.width(),
                   [&image](int row, int column) { return (255 - image.constScanLine(row)[column]) / 255.0; });
}

PageImage::PageImage(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"), pdf, root});
    // Read as the raw RGB it is: a page at 600 dpi is past the image reader's allocation limit
    // once widened to 32 bits a pixel.
    QFile file(root + QStringLiteral(".ppm"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("pdftoppm gave no image");
    // The header is three lines: "P6", width and height, "255". The 64 bytes usually run on into
    // the pixels; those later pieces are ignored.
    const QList<QByteArray> header = file.read(64).split('\n');
    const QList<QByteArray> size = header.value(1).split(' ');
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    if (header.value(0) != "P6" || header.value(2) != "255" || width <= 0 || height <= 0)
        throw std::runtime_error("pdftoppm gave no image in the form expected");
    // Back to the first pixel byte, past the three header lines and their three newlines: for
    // "P6", "4960 7016" and "255" that is 2 + 9 + 3 + 3 = 17.
    file.seek(header.value(0).size() + header.value(1).size() + header.value(2).size() + 3);
    m_image = QImage(width, height, QImage::Format_RGB888);
    for (int row = 0; row < height; ++row) {
        // Read row by row because QImage pads each row to a multiple of 4 bytes and the file does
        // not: a width of 5 takes 15 bytes here but 16 in the image.
        if (file.read(reinterpret_cast<char *>(m_image.scanLine(row)), 3 * width) != 3 * width)
            throw std::runtime_error("pdftoppm gave a short image");
    }
}

namespace {

// The channel in which `colour` stands out most from white, and by how much.
std::pair<int, int> strongestChannel(QRgb colour)
{
    const int channels[] = {qRed(colour), qGreen(colour), qBlue(colour)};
    // The lowest channel is the furthest from white, and the first wins a tie: pure red gives
    // green with a contrast of 255, black gives red.
    const int channel = int(std::min_element(std::begin(channels), std::end(channels)) - std::begin(channels));
    return {channel, 255 - channels[channel]};
}

int channelOf(QRgb pixel, int channel)
{
    return channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qBlue(pixel);
}

} // namespace

double PageImage::coverage(QPoint at, QRgb colour) const
{
    const auto [channel, contrast] = strongestChannel(colour);
    // Also keeps the division below from dividing by zero.
    if (contrast == 0)
        throw std::runtime_error("white ink cannot be read back from white paper");
    // For a grey ink of 128 the contrast is 127, so a pixel of 192 is covered by 63 / 127, about
    // 0.5. Pixels darker than the ink are held at 1.
    return std::clamp((255 - channelOf(m_image.pixel(at), channel)) / double(contrast), 0.0, 1.0);
}

bool PageImage::isShadeOf(QPoint at, QRgb colour) const
{
    // A share t of the pixel in `colour`, the rest white: 255 - t (255 - c) in every channel.
    const double share = coverage(at, colour);
    const QRgb pixel = m_image.pixel(at);
    for (int channel = 0; channel < 3; ++channel) {
        // For red ink, a pixel of (255, 128, 128) has a share of about 0.5 and fits in all
        // channels. A grey of (128, 128, 128) has the same share but should have 255 in red, so it
        // fails. The 4 levels allow for rounding.
        const double expected = 255 - share * (255 - channelOf(colour, channel));
        if (std::abs(channelOf(pixel, channel) - expected) > 4)
            return false;
    }
    return true;
}

std::vector<RuledLine> PageImage::horizontalLines(const QRect &columns, QRgb colour) const
{
    // Clipped to the page so that no pixel outside the image is read; centres still count from the
    // page's edge, as area.top() is passed on.
    const QRect area = columns & m_image.rect();
    return linesIn(area.top(), area.height(), area.width(), [&](int row, int column) {
        return coverage(QPoint(area.left() + column, area.top() + row), colour);
    });
}

std::vector<RuledLine> PageImage::verticalLines(const QRect &rows, QRgb colour) const
{
    const QRect area = rows & m_image.rect();
    // The same search with the axes swapped: the steps go over columns, and the ink is averaged
    // down the rows.
    return linesIn(area.left(), area.width(), area.height(), [&](int column, int row) {
        return coverage(QPoint(area.left() + column, area.top() + row), colour);
    });
}

std::pair<int, int> PageImage::rowSpan(int y, QRgb colour) const
{
    std::pair<int, int> span{-1, -1};
    for (int x = 0; x < m_image.width(); ++x) {
        if (coverage(QPoint(x, y), colour) >= 0.25)
            span = {span.first < 0 ? x : span.first, x};
    }
    return span;
}

std::pair<int, int> PageImage::columnSpan(int x, int top, int bottom, QRgb colour) const
{
    std::pair<int, int> span{-1, -1};
    // Both ends are inclusive and are clipped to the page; `x` itself must lie on it.
    for (int y = std::max(top, 0); y <= std::min(bottom, m_image.height() - 1); ++y) {
        if (coverage(QPoint(x, y), colour) >= 0.25)
            span = {span.first < 0 ? y : span.first, y};
    }
    return span;
}

std::pair<int, int> inkSpan(const QString &pdf, int dpi, int y, int pageWidth, int page)
{
    const QImage image = rasterise(pdf, page, dpi, QRect(0, y, pageWidth, 1));
    const uchar *pixels = image.constScanLine(0);
    int first = -1;
    int last = -1;
    for (int column = 0; column < image.width(); ++column) {
        // Below 192 means at least 64 / 255 of ink, the quarter that the spans of PageImage also
        // use.
        if (pixels[column] < 192) {
            if (first < 0)
                first = column;
            last = column;
        }
    }
    return {first, last};
}

} // namespace print::testing
