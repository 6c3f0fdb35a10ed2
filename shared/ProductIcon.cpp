#include "shared/ProductIcon.h"

#include <QDir>
#include <QSize>
#include <QString>

// The icons are compiled into a static library, whose resources the linker keeps only when
// something names them. Outside any namespace, as Q_INIT_RESOURCE requires.
static void initProductIconResource()
{
    Q_INIT_RESOURCE(product_icon);
}

namespace shared {

QIcon productIcon()
{
    initProductIconResource();
    // A bitmap for each size the build rendered, in a folder named by the size.
    const QDir sizes(QStringLiteral(":/icons"));
    QIcon icon;
    for (const QString &size : sizes.entryList(QDir::Dirs)) {
        const int pixels = size.toInt();
        icon.addFile(sizes.filePath(size + QStringLiteral("/org.ledgra.Ledgra.png")), QSize(pixels, pixels));
    }
    return icon;
}

} // namespace shared
