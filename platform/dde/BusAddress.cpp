#include "dde/BusAddress.h"

namespace dde {
namespace {

bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One element of a bus name or object path. A bus name element may not start with a digit, so a
// leading digit is escaped as well; "_" itself is escaped, which keeps the mapping one-to-one.
QString element(const QString &name)
{
    const QByteArray bytes = name.toLower().toUtf8();
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (isPlain(c) && !(i == 0 && c >= '0' && c <= '9'))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

BusAddress::BusAddress(const QString &service, const QString &topic)
{
    if (service.isEmpty() || topic.isEmpty())
        return;
    m_busName = QLatin1String(kNamePrefix) + element(service);
    m_objectPath = QLatin1String(kPathPrefix) + element(topic);
}

} // namespace dde
