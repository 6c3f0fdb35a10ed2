#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the private scheduler of the print tests holds: its jobs and their kept documents.
namespace print::testing {

struct CupsJob
{
    int id = 0;
    QString queue;     // from job-printer-uri
    QString name;      // job-name, empty when absent
    int copies = 1;
    QString media;
    QString resolution; // the driver option Resolution sent with the job, if any
    QString sides;      // empty when not sent
    int numberUp = 1;
    QStringList attributes; // the names of all the job's attributes
    QString document;  // the kept first document in the spool directory
    int state = 0;     // job-state: 9 completed, 7 canceled, 8 aborted, ...
};

// Every job the scheduler knows, completed ones included, with ids above `after`, oldest first.
std::vector<CupsJob> jobsAfter(int after);
// The jobs with ids above `after` once there are `count` of them, or after 30 s (or once the
// scheduler has died) whatever there is (a run's last sheet is still on its way when the print
// command returns).
std::vector<CupsJob> jobsOnceThere(int after, std::size_t count);
// The highest job id so far (0 when there is none).
int lastJobId();
// Whether the scheduler has a queue (or class) of that name, temporary ones included.
bool hasQueue(const QString &name);
// Prints a line of text on `queue` as a job named `title`, as another program of the user's
// would; its id, 0 when the scheduler refused it.
int printText(const char *queue, const char *title);
// Cancels `job` (one of a test's own left waiting on a paused printer).
void cancelJob(const CupsJob &job);
// Runs `action` from the event loop once the scheduler has a job with an id above `after`,
// that is once a run is sending its sheets.
void whenJobsAfter(int after, std::function<void()> action);

// Whether the scheduler's process (LEDGRA_CUPSD_DIR/cupsd.pid) is still there.
bool schedulerRuns();
// Empty while the scheduler runs; else that it is gone, with its last words: what it wrote on
// its standard error (an abort says why there) and the end of its error log.
QString schedulerDeath();
// The end of the scheduler's error log and standard error, for a failure message.
QString schedulerLastWords();

} // namespace print::testing

// Fails the test function at once, saying why, when the scheduler it talks to has died: its
// answers are then missing, which would otherwise read as a fault of the program.
#define LEDGRA_VERIFY_SCHEDULER_RUNS() \
    do { \
        const QString schedulerDeath_ = ::print::testing::schedulerDeath(); \
        if (!schedulerDeath_.isEmpty()) \
            QFAIL(qPrintable(schedulerDeath_)); \
    } while (false)

