#include "ProductIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The product's icon: the one built into the program wherever the icon theme has none, in every
// usual size; a theme's own wherever it has one.
class ProductIconTest final : public QObject
{
    Q_OBJECT
private slots:
    void builtInWhereTheThemeHasNone();
    void theThemesWhereItHasOne();
};

void ProductIconTest::builtInWhereTheThemeHasNone()
{
    QTemporaryDir empty;
    QIcon::setThemeSearchPaths({empty.path()});
    const QIcon icon = shared::productIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not blank: something opaque at the centre.
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
    }
}

void ProductIconTest::theThemesWhereItHasOne()
{
    QTemporaryDir themes;
    QVERIFY(QDir(themes.path()).mkpath(QStringLiteral("Test/48x48/apps")));
    QFile index(themes.filePath(QStringLiteral("Test/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Test\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(themes.filePath(QStringLiteral("Test/48x48/apps/org.ledgra.Ledgra.png"))));
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("Test"));

    const QImage shown = shared::productIcon().pixmap(QSize(48, 48)).toImage();
    QCOMPARE(shown.pixelColor(24, 24), QColor(Qt::red));
}

QTEST_MAIN(ProductIconTest)
#include "ProductIconTest.moc"
