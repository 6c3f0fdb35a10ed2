/*
 * Browses for IPP and IPPS services through avahi and reports the printers it can resolve. For
 * each service type a browser object is prepared, connected and started; its ItemNew signals lead
 * to a ResolveService call, whose answer becomes a NetworkPrinter and is emitted with found.
 * Meanwhile m_preparing, m_browsing and m_resolving hold what is still awaited, and once all three
 * are empty, or the timer fires, settled is emitted. Answers and signals arrive through the event
 * loop, so the thread must run one. m_settled is not reset, so one object serves one browse.
 */
#include "print/core/NetworkPrinterBrowser.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <net/if.h>

namespace print {
namespace {

const QString kAvahi = QStringLiteral("org.freedesktop.Avahi");
// Server2 (avahi 0.8) has the browsers that start only when told, so that no signal is missed.
const QString kServer = QStringLiteral("org.freedesktop.Avahi.Server2");
const QString kServiceBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
// No answer of avahi's is waited for longer (its own resolver gives up after a few seconds).
constexpr int kCallTimeoutMs = 8000;
// AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC: every interface, IPv4 and IPv6.
constexpr int kUnspecified = -1;

// The reply's arguments of ResolveService.
enum ResolvedArgument { Interface = 0, Domain = 4, Address = 7, Port = 8, Txt = 9, Count = 11 };

} // namespace

QDBusConnection theSystemBus()
{
    return QDBusConnection::systemBus();
}

NetworkPrinterBrowser::NetworkPrinterBrowser(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &NetworkPrinterBrowser::settle);
}

NetworkPrinterBrowser::~NetworkPrinterBrowser()
{
    // avahi frees a client's browsers when it leaves the bus; the shared bus stays, so they are
    // freed here, without waiting for an answer.
    for (const QString &path : std::as_const(m_browsers))
        m_bus.send(QDBusMessage::createMethodCall(kAvahi, path, kServiceBrowser, QStringLiteral("Free")));
}

void NetworkPrinterBrowser::start(std::chrono::milliseconds settleTime)
{
    m_settleTimer.start(int(settleTime.count()));
    if (!m_bus.isConnected()) {
        // Queued, so that settled is not emitted from within start() and a caller may still
        // connect right after it.
        QMetaObject::invokeMethod(this, &NetworkPrinterBrowser::settle, Qt::QueuedConnection);
        return;
    }
    // Both calls raise m_preparing before the event loop can deliver an answer, so a quick refusal
    // of the first type cannot settle the browse while the second is pending.
    browse(QStringLiteral("_ipp._tcp"));
    browse(QStringLiteral("_ipps._tcp"));
}

void NetworkPrinterBrowser::browse(const QString &type)
{
    // Prepared, then started once its signals are heard, so that none is missed.
    QDBusMessage prepare = QDBusMessage::createMethodCall(kAvahi, QStringLiteral("/"), kServer,
                                                          QStringLiteral("ServiceBrowserPrepare"));
    // The C++ types make up the D-Bus signature (iissu), so the flags must be an unsigned 0.
    prepare << kUnspecified << kUnspecified << type << QString() << 0u;
    ++m_preparing;
    auto *prepared = new QDBusPendingCallWatcher(m_bus.asyncCall(prepare, kCallTimeoutMs), this);
    connect(prepared, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        // Lowered before the error branch, where settleIfDone reads it. On success the path enters
        // m_browsing within this same call, so the browse does not look finished in between.
        --m_preparing;
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError()) {
            settleIfDone(); // no avahi on this bus, or it refused
            return;
        }
        const QString path = reply.value().path();
        // Its signals come from avahi's own connection, which answered.
        const QString avahi = reply.reply().service();
        // m_browsers keeps the path until the destructor frees the browser; m_browsing drops it
        // once its first listing is over.
        m_browsers.insert(path);
        m_browsing.insert(path);
        m_bus.connect(avahi, path, kServiceBrowser, QStringLiteral("ItemNew"), this,
                      SLOT(itemNew(int, int, QString, QString, QString, uint)));
        // AllForNow carries no arguments, so the slot takes the message itself, whose path tells
        // which browser is done.
        m_bus.connect(avahi, path, kServiceBrowser, QStringLiteral("AllForNow"), this, SLOT(allForNow(QDBusMessage)));
        m_bus.connect(avahi, path, kServiceBrowser, QStringLiteral("Failure"), this,
                      SLOT(browserFailed(QString, QDBusMessage)));
        const QDBusMessage start = QDBusMessage::createMethodCall(kAvahi, path, kServiceBrowser, QStringLiteral("Start"));
        auto *started = new QDBusPendingCallWatcher(m_bus.asyncCall(start, kCallTimeoutMs), this);
        // A browser that failed to start will not say AllForNow, so it is counted as done here;
        // otherwise settling would have to wait for the timer.
        connect(started, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher *startCall) {
            startCall->deleteLater();
            if (QDBusPendingReply<>(*startCall).isError())
                browserDone(path);
        });
    });
}

void NetworkPrinterBrowser::itemNew(int interface, int protocol, const QString &name, const QString &type,
                                    const QString &domain, uint)
{
    // Recorded before the early return, so that a type announced while the name is being resolved
    // still counts in resolved(). A printer seen as _ipp and _ipps on two interfaces brings
    // several signals but is resolved once. After a failed resolve the name is in neither set, and
    // the next signal tries again.
    m_types[name].insert(type);
    if (m_reported.contains(name) || m_resolving.contains(name))
        return;
    resolve(interface, protocol, name, type, domain);
}

void NetworkPrinterBrowser::resolve(int interface, int protocol, const QString &name, const QString &type,
                                    const QString &domain)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(kAvahi, QStringLiteral("/"), kServer,
                                                      QStringLiteral("ResolveService"));
    // The first unspecified protocol is for finding the service as it was announced; kUnspecified
    // here lets the address be IPv4 or IPv6.
    ask << interface << protocol << name << type << domain << kUnspecified << 0u;
    m_resolving.insert(name);
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        // Removed first, so that settleIfDone no longer counts it, and resolved() runs before that
        // check, so that the last printer's found comes ahead of settled. An error or time-out
        // just drops the name.
        m_resolving.remove(name);
        const QDBusMessage reply = answer->reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            resolved(reply, name);
        settleIfDone();
    });
}

void NetworkPrinterBrowser::resolved(const QDBusMessage &reply, const QString &name)
{
    const QList<QVariant> arguments = reply.arguments();
    // Guards the fixed positions read below.
    if (arguments.size() < ResolvedArgument::Count)
        return;
    NetworkPrinter printer;
    printer.service = name.toUtf8();
    printer.name = networkQueueName(printer.service);
    printer.domain = arguments[ResolvedArgument::Domain].toString().toUtf8();
    const QSet<QString> &types = m_types[name];
    printer.ipp = types.contains(QStringLiteral("_ipp._tcp"));
    printer.ipps = types.contains(QStringLiteral("_ipps._tcp"));
    printer.address = arguments[ResolvedArgument::Address].toString().toLatin1();
    // A link-local address is only reachable through the interface it was found on.
    if (printer.address.toLower().startsWith("fe80:")) {
        char interface[IF_NAMESIZE] = {};
        // Gives "fe80::1%wlan0", for example. If the interface has gone by now, the address stays
        // without its suffix.
        if (::if_indextoname(unsigned(arguments[ResolvedArgument::Interface].toInt()), interface))
            printer.address += '%' + QByteArray(interface);
    }
    printer.port = int(arguments[ResolvedArgument::Port].toUInt());
    // Stays null when the TXT record has no pdl entry, which printsPdf takes as a yes.
    QByteArray pdl;
    readTxtRecord(qdbus_cast<QByteArrayList>(arguments[ResolvedArgument::Txt]), printer, &pdl);
    // Marked before the checks below, so that a printer turned down there is not resolved again at
    // its next announcement.
    m_reported.insert(name);
    if (printer.name.isEmpty() || printer.port <= 0 || !printsPdf(pdl))
        return;
    emit found(printer);
}

void NetworkPrinterBrowser::allForNow(const QDBusMessage &message)
{
    browserDone(message.path());
}

void NetworkPrinterBrowser::browserFailed(const QString &, const QDBusMessage &message)
{
    // A failed browser counts as finished, so that it does not hold up settling; what the other
    // one finds is still reported.
    browserDone(message.path());
}

void NetworkPrinterBrowser::browserDone(const QString &path)
{
    m_browsing.remove(path);
    settleIfDone();
}

void NetworkPrinterBrowser::settleIfDone()
{
    // With both listings over but one printer still resolving, this waits for that answer, which
    // calls it again.
    if (m_preparing == 0 && m_browsing.isEmpty() && m_resolving.isEmpty())
        settle();
}

void NetworkPrinterBrowser::settle()
{
    // The timer, the queued call in start() and settleIfDone can each lead here; the first one
    // emits. Calls under way are not cancelled, so found may still follow settled.
    if (m_settled)
        return;
    // Set before the signal, so that hasSettled() is already true in the slots it reaches.
    m_settled = true;
    m_settleTimer.stop();
    emit settled();
}

} // namespace print
