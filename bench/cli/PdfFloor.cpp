// The floor of a PDF of sheets: a minimal program that writes the same pages with QPdfWriter
// alone (no application object, no options, a plain file), each page the same lines as the
// printer program rules on A4, edge to edge, at 600 dpi, a pen 2 dots wide: a full score, or
// the guitar systems (a staff and a tablature) with 4 bars that --layout guitar --bars 4 rules.
//   pdf_floor FILE SHEETS [guitar]
#include "ledgra/layout/SheetLayout.h"
#include "ledgra/layout/SystemsLayout.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool guitar = argc == 4 && std::strcmp(argv[3], "guitar") == 0;
    if (argc != 3 && !guitar) {
        std::fprintf(stderr, "usage: %s FILE SHEETS [guitar]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    // Every line of a page, computed once.
    std::vector<QLine> lines;
    const auto line = [&lines](int x1, int y1, int x2, int y2) { lines.emplace_back(x1, y1, x2, y2); };
    if (guitar) {
        const auto fit = ledgra::layOutSystems(writer.width(), writer.height(), 600, ledgra::SystemsPage{{5, 6}, 0, 0, 4});
        ledgra::drawSystems(*fit.layout, line);
    } else {
        ledgra::drawSheet(writer.width(), writer.height(), ledgra::ScoreKind::Full, line);
    }
    const int sheets = std::atoi(argv[2]);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        if (sheet > 0)
            writer.newPage();
        for (const QLine &l : lines)
            painter.drawLine(l);
    }
    painter.end();
    return 0;
}
