#include "shared/DesignFonts.h"

#include <QFont>
#include <QStringList>

namespace shared {

void substituteDesignFonts()
{
    // Order matters: Qt tries earlier names first.
    const QStringList faces{QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                            QStringLiteral("Arimo")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), faces);
}

} // namespace shared
