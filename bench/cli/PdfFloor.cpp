// The floor of a PDF of sheets: a minimal program that writes the same pages with QPdfWriter
// alone (no application object, no options, a plain file), each page the same lines as the
// printer program rules: a full score on A4, edge to edge, at 600 dpi, a pen 2 dots wide.
//   pdf_floor FILE SHEETS
#include "SheetLayout.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SHEETS\n", argv[0]);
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
    const ledgra::SheetLayout layout = ledgra::sheetLayout(writer.width(), writer.height(), ledgra::ScoreKind::Full);
    const int sheets = std::atoi(argv[2]);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        if (sheet > 0)
            writer.newPage();
        for (const int y : layout.lines)
            painter.drawLine(layout.left, y, layout.right, y);
    }
    painter.end();
    return 0;
}
