#include "shared/ProductIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The product's icon: the one built into the program, drawn in every size a window's icon is
// drawn in, whether or not the icon theme has an icon of that name (no theme is read for it).
class ProductIconTest final : public QObject
{
    Q_OBJECT
private slots:
    void builtInWhateverTheTheme_data();
    void builtInWhateverTheTheme();
};

void ProductIconTest::builtInWhateverTheTheme_data()
{
    QTest::addColumn<bool>("themeHasOne");
    QTest::newRow("no theme") << false;
    QTest::newRow("a theme with an icon of that name") << true;
}

void ProductIconTest::builtInWhateverTheTheme()
{
    QFETCH(bool, themeHasOne);
    QTemporaryDir themes;
    if (themeHasOne) {
        // A red one, in a theme of its own.
        QVERIFY(QDir(themes.path()).mkpath(QStringLiteral("Test/48x48/apps")));
        QFile index(themes.filePath(QStringLiteral("Test/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Test\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QImage red(48, 48, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(themes.filePath(QStringLiteral("Test/48x48/apps/org.ledgra.Ledgra.png"))));
    }
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("Test"));

    const QIcon icon = shared::productIcon();
    const QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize size : sizes) {
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), size);
        // Drawn, not blank, and not the theme's: something opaque and not red at the centre.
        const QColor centre = image.pixelColor(size.width() / 2, size.height() / 2);
        QVERIFY2(centre.alpha() == 255 && centre != QColor(Qt::red), qPrintable(centre.name(QColor::HexArgb)));
    }
}

QTEST_MAIN(ProductIconTest)
#include "ProductIconTest.moc"
