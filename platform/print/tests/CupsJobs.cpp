/*
 * Asks the CUPS scheduler over IPP for its jobs and queues, and reads its files under
 * LEDGRA_CUPSD_DIR to tell whether it is alive and what it logged last. Job queries go through
 * listJobs, which cuts one response into CupsJob records with readJob and can fetch a shortened
 * job again by itself. The waiting functions poll that list, one by blocking the caller and one
 * from a timer. No state is kept between calls, so each answer reflects the scheduler at that
 * moment.
 */
#include "print/tests/CupsJobs.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace print::testing {
namespace {

struct IppDelete
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};

QString schedulerFile(const QString &name)
{
    return qEnvironmentVariable("LEDGRA_CUPSD_DIR") + u'/' + name;
}

QString spoolDirectory()
{
    return schedulerFile(QStringLiteral("spool"));
}

// The last `count` lines of a file, leaving out those for which `noise` holds.
template <typename Noise>
QStringList lastLines(const QString &path, int count, Noise noise)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Noise goes before the count is applied, so `count` useful lines come back if there are that
    // many. With 10 left and a count of 8 the result starts at index 2; with 3 left the clamp
    // makes it start at 0. An unreadable file gives an empty list.
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf(noise);
    return lines.mid(std::max<qsizetype>(0, lines.size() - count));
}

// Reads the attributes of one job from `attribute` up to the next separator into `job`;
// returns the attribute after it.
ipp_attribute_t *readJob(ipp_t *response, ipp_attribute_t *attribute, CupsJob &job)
{
    // ippNextAttribute moves a cursor kept inside `response`, so `attribute` must be the one that
    // cursor stands on. Fields whose attribute is absent keep their defaults.
    for (; attribute; attribute = ippNextAttribute(response)) {
        const char *name = ippGetName(attribute);
        if (!name) // separator between jobs
            return ippNextAttribute(response);
        const QLatin1String key(name);
        // The response opens with operation attributes such as attributes-charset, which the group
        // check keeps out of the list. The duplicate check matters when readWholeJob fills the
        // same job a second time.
        if (ippGetGroupTag(attribute) == IPP_TAG_JOB && !job.attributes.contains(key))
            job.attributes.append(key);
        if (key == QLatin1String("job-id"))
            job.id = ippGetInteger(attribute, 0);
        else if (key == QLatin1String("job-name"))
            job.name = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (key == QLatin1String("job-state"))
            job.state = ippGetInteger(attribute, 0);
        else if (key == QLatin1String("copies"))
            job.copies = ippGetInteger(attribute, 0);
        else if (key == QLatin1String("media"))
            job.media = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (key == QLatin1String("Resolution"))
            job.resolution = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (key == QLatin1String("sides"))
            job.sides = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
        else if (key == QLatin1String("number-up"))
            job.numberUp = ippGetInteger(attribute, 0);
        else if (key == QLatin1String("job-printer-uri"))
            job.queue = QString::fromUtf8(ippGetString(attribute, 0, nullptr)).section(u'/', -1);
    }
    return nullptr;
}

// The scheduler lists a finished job it has put away with a few attributes only; asked for
// that job alone, it reads them all back.
void readWholeJob(CupsJob &job)
{
    // cupsDoRequest frees the request, so only the response needs an owner. Without a response the
    // job keeps what the listing gave it.
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job.id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    const std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (response)
        readJob(response.get(), ippFirstAttribute(response.get()), job);
}

std::vector<CupsJob> listJobs(int after, bool whole)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    // All of them, so that tests see what a job carries that it should not.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    const std::unique_ptr<ipp_t, IppDelete> response(
        cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));

    std::vector<CupsJob> jobs;
    for (ipp_attribute_t *attribute = response ? ippFirstAttribute(response.get()) : nullptr; attribute;) {
        CupsJob job;
        attribute = readJob(response.get(), attribute, job);
        // A response without jobs still yields one record from its operation attributes; its id
        // stays 0, so it is dropped here for any `after` from 0 up.
        if (job.id <= after)
            continue;
        // A missing "copies" is taken as the sign of a shortened listing. It costs one more
        // request per such job, which lastJobId avoids by passing false.
        if (whole && !job.attributes.contains(QLatin1String("copies")))
            readWholeJob(job);
        // The id is padded to five digits: job 42 gives d00042-001. The path is only composed
        // here; nothing checks that the file exists.
        job.document = QStringLiteral("%1/d%2-001").arg(spoolDirectory()).arg(job.id, 5, 10, QLatin1Char('0'));
        jobs.push_back(job);
    }
    // lastJobId relies on this order when it takes the last element as the highest id.
    std::sort(jobs.begin(), jobs.end(), [](const CupsJob &a, const CupsJob &b) { return a.id < b.id; });
    return jobs;
}

} // namespace

std::vector<CupsJob> jobsAfter(int after)
{
    return listJobs(after, true);
}

std::vector<CupsJob> jobsOnceThere(int after, std::size_t count)
{
    std::vector<CupsJob> jobs;
    // Each poll replaces `jobs`, so after a timeout the latest list is still returned and the
    // result of the wait is not needed. The scheduler's process is looked at only while jobs are
    // lacking.
    [[maybe_unused]] const bool all =
        QTest::qWaitFor([&] { return (jobs = jobsAfter(after)).size() >= count || !schedulerRuns(); }, 30000);
    return jobs;
}

int lastJobId()
{
    const auto jobs = listJobs(0, false);
    return jobs.empty() ? 0 : jobs.back().id;
}

int printText(const char *queue, const char *title)
{
    QTemporaryFile text;
    // The text must be flushed because CUPS opens the file by name and would not see what is still
    // buffered. The file is removed on return, and 0 also stands for a failure to write it.
    if (!text.open() || text.write("a job of another program's\n") < 0 || !text.flush())
        return 0;
    return cupsPrintFile2(CUPS_HTTP_DEFAULT, queue, text.fileName().toLocal8Bit().constData(), title, 0, nullptr);
}

void cancelJob(const CupsJob &job)
{
    cupsCancelJob2(CUPS_HTTP_DEFAULT, job.queue.toUtf8().constData(), job.id, 0);
}

void whenJobsAfter(int after, std::function<void()> action)
{
    // The application object owns the timer, so one whose job never comes is deleted along with
    // it.
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, after, action = std::move(action)] {
        if (lastJobId() <= after)
            return;
        // Stopped before the action runs, since an action that spins an event loop would otherwise
        // let the timer fire again and run it twice. deleteLater keeps the timer, and the lambda
        // holding `action`, alive until this call is over.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

bool hasQueue(const QString &name)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[1024];
    // Encodes characters a URI cannot hold, so a queue "My Queue" is asked for as
    // /printers/My%20Queue.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    const std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // The successful IPP statuses run from 0 to this one, 2; an unknown queue is answered with a
    // client error, which lies above.
    return response && ippGetStatusCode(response.get()) <= IPP_STATUS_OK_CONFLICTING;
}

bool schedulerRuns()
{
    QFile pidFile(schedulerFile(QStringLiteral("cupsd.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = pidFile.readAll().trimmed();
    // Gone, or a zombie that its parent has not reaped yet ("pid (cupsd) Z ...").
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    // An empty pid must be ruled out first: the path would be /proc//stat, which is the
    // system-wide /proc/stat and can be opened.
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name may itself contain parentheses, so the last one is what ends it. In "123
    // (cupsd) S 1" it is at index 10 and the state letter at 12.
    const qsizetype end = line.lastIndexOf(')');
    return end > 0 && line.size() > end + 2 && line.at(end + 2) != 'Z' && line.at(end + 2) != 'X';
}

QString schedulerLastWords()
{
    // The debugging lines of jobs are many, and the warnings of every start the same; the
    // scheduler's other warnings and errors tell more.
    const QStringList log = lastLines(schedulerFile(QStringLiteral("log/error_log")), 8, [](const QString &line) {
        return line.startsWith(QLatin1String("D ")) || line.contains(QLatin1String(" defined in policy "))
               || line.contains(QLatin1String("org.freedesktop.ColorManager"));
    });
    const QStringList output = lastLines(schedulerFile(QStringLiteral("log/cupsd.out")), 5, [](const QString &) { return false; });
    // Both texts are passed in one arg call, so a "%2" inside the log is not taken for a
    // placeholder.
    return QStringLiteral("its error log ends:\n  %1\nits standard error ends:\n  %2")
        .arg(log.isEmpty() ? QStringLiteral("(nothing)") : log.join(QStringLiteral("\n  ")),
             output.isEmpty() ? QStringLiteral("(nothing)") : output.join(QStringLiteral("\n  ")));
}

QString schedulerDeath()
{
    if (schedulerRuns())
        return {};
    return QStringLiteral("the private scheduler in %1 is no longer running; ")
               .arg(qEnvironmentVariable("LEDGRA_CUPSD_DIR"))
           + schedulerLastWords();
}

} // namespace print::testing
