#include "ProductIcon.h"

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
    QIcon builtIn;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1/org.ledgra.Ledgra.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("org.ledgra.Ledgra"), builtIn);
}

} // namespace shared
