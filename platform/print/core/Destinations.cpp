/*
 * Joins the scheduler's queues with what the lpoptions files say into one flat list, then labels
 * entries of it and picks the one to start with. destinationsOf builds the list and is where the
 * default mark and the saved options are set; printerLabel and preselectedPrinter rely on that
 * mark and change nothing. The functions share no state. Names are matched with letter case aside
 * while the list is built, but exactly when the last choice is looked up.
 */
#include "print/core/Destinations.h"

#include "print/core/LpOptions.h"
#include "print/core/PrinterStateText.h"
#include "print/core/ShownText.h"

#include <QStringList>

#include <algorithm>

namespace print {

QByteArray queueOf(const QByteArray &destination)
{
    const qsizetype slash = destination.indexOf('/');
    return slash < 0 ? destination : destination.left(slash);
}

std::vector<Destination> destinationsOf(const std::vector<Destination> &queues, const LpOptions &options,
                                        const QByteArray &defaultDestination)
{
    std::vector<Destination> destinations;
    const auto add = [&](Destination destination) {
        destination.isDefault = destination.name.compare(defaultDestination, Qt::CaseInsensitive) == 0;
        destination.options = savedOptionsOf(options, destination.name);
        destinations.push_back(std::move(destination));
    };
    const QByteArray defaultQueue = queueOf(defaultDestination);
    for (const Destination &queue : queues) {
        add(queue);
        std::vector<QByteArray> instances = instancesOf(options, queue.name);
        // A default that no lpoptions line names still gets an entry, in the queue's own spelling:
        // for default "office/draft" and queue "Office", mid(6) is "/draft" and "Office/draft" is
        // added. When the default's queue is not among `queues`, nothing is added and no entry is
        // marked.
        if (defaultDestination.contains('/') && queue.name.compare(defaultQueue, Qt::CaseInsensitive) == 0
            && std::none_of(instances.begin(), instances.end(), [&](const QByteArray &name) {
                   return name.compare(defaultDestination, Qt::CaseInsensitive) == 0;
               }))
            instances.push_back(queue.name + defaultDestination.mid(defaultQueue.size()));
        for (QByteArray &instance : instances) {
            // The copy brings the queue's description, location and state; add() then sets the
            // mark and options by the instance's own name.
            Destination copy = queue;
            copy.name = std::move(instance);
            add(std::move(copy));
        }
    }
    return destinations;
}

QString printerLabel(const Destination &destination)
{
    const QString name = QString::fromUtf8(shownText(destination.name));
    const QByteArray &description = destination.description;
    QString label = name;
    // A description that only repeats the queue adds nothing: "office/draft" described as "office"
    // stays "office/draft". Both texts go through one arg() call, so a "%2" inside a description
    // is not taken for a placeholder.
    if (!description.isEmpty() && description != destination.name
        && description != queueOf(destination.name))
        label = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(shownText(description)), name);
    if (!destination.location.isEmpty())
        label += QStringLiteral(" \u2014 ") + QString::fromUtf8(shownText(destination.location));
    QStringList marks;
    if (destination.isDefault)
        marks.append(QStringLiteral("Default"));
    if (destination.state.activity == PrinterState::Activity::Paused)
        marks.append(QStringLiteral("Paused"));
    if (!destination.state.acceptingJobs)
        marks.append(refusalText(destination.state));
    if (!marks.isEmpty())
        label += QStringLiteral(" \u2014 ") + marks.join(QStringLiteral(", "));
    return label;
}

QByteArray preselectedPrinter(const std::vector<Destination> &destinations,
                              const QByteArray &chosenLast)
{
    if (destinations.empty())
        return {};
    const auto named = [&](const QByteArray &name) {
        return std::find_if(destinations.begin(), destinations.end(),
                            [&](const Destination &d) { return d.name == name; });
    };
    // A last choice that is no longer listed falls through to the default. front() below needs the
    // check for an empty list above.
    if (!chosenLast.isEmpty() && named(chosenLast) != destinations.end())
        return chosenLast;
    const auto fallback = std::find_if(destinations.begin(), destinations.end(),
                                       [](const Destination &d) { return d.isDefault; });
    return fallback != destinations.end() ? fallback->name : destinations.front().name;
}

} // namespace print
