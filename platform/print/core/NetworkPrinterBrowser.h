#pragma once

#include "print/core/NetworkPrinter.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>

class QDBusMessage;

namespace print {

// The bus a print run browses on: the system bus, unless a test points it elsewhere. Called on
// the thread that browses, when it first browses (connecting may wait for the bus).
using SystemBus = std::function<QDBusConnection()>;
QDBusConnection theSystemBus();

// Printers advertised over DNS-SD as IPP and IPPS services, found and resolved through
// avahi-daemon's own D-Bus interface (org.freedesktop.Avahi: a ServiceBrowser for each service
// type, ResolveService for each printer) on the bus it is given. Every call is asynchronous and
// has a time-out; nothing here waits. It reports each printer once, resolved, when it can print
// a PDF; and that it has settled: avahi has told what it knows for now (or there is no avahi, or
// the time to settle has passed), so that whoever looks for one printer by name can stop.
// Destroying it ends the browse (avahi's browsers are freed).
class NetworkPrinterBrowser final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettleTime{5000};

    explicit NetworkPrinterBrowser(QDBusConnection bus, QObject *parent = nullptr);
    ~NetworkPrinterBrowser() override;

    void start(std::chrono::milliseconds settleTime = kSettleTime);
    bool hasSettled() const { return m_settled; }

signals:
    void found(const print::NetworkPrinter &printer);
    void settled();

private slots:
    // avahi's signals, by name and signature (QDBusConnection::connect).
    void itemNew(int interface, int protocol, const QString &name, const QString &type, const QString &domain,
                 uint flags);
    void allForNow(const QDBusMessage &message);
    void browserFailed(const QString &error, const QDBusMessage &message);

private:
    void browse(const QString &type);
    void resolve(int interface, int protocol, const QString &name, const QString &type, const QString &domain);
    void resolved(const QDBusMessage &reply, const QString &name);
    void browserDone(const QString &path);
    void settleIfDone();
    void settle();

    QDBusConnection m_bus;
    QSet<QString> m_browsers;  // avahi's browser objects
    QSet<QString> m_browsing;  // those that have not said "all for now" yet
    int m_preparing = 0;       // browsers asked for and not yet answered
    std::map<QString, QSet<QString>> m_types; // each service name's types seen
    QSet<QString> m_resolving;
    QSet<QString> m_reported;
    QTimer m_settleTimer;
    bool m_settled = false;
};

} // namespace print
