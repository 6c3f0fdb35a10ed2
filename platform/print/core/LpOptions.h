#pragma once

#include "print/core/PrinterDetails.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// The user's and the system's lpoptions files, read as `lp` reads them: which destination is the
// default, and which options are saved for each destination and instance. Plain functions of the
// files' text and the environment, so that they are tested without a scheduler.
namespace print {

// One "Dest" or "Default" line: a destination ("queue" or "queue/instance") and its options.
struct LpOptionsLine
{
    bool isDefault = false;
    QByteArray queue;
    QByteArray instance; // empty: the queue itself
    JobOptions options;

    bool operator==(const LpOptionsLine &) const = default;
};

// The destination lines of an lpoptions file, in order. As libcups reads a configuration file:
// a line ends at its first '#' that no backslash escapes, whitespace around it is dropped, and
// its first word, in any letter case, says what it is; other lines are skipped.
std::vector<LpOptionsLine> lpOptionsLines(QByteArrayView text);

// The options of a line as cupsParseOptions reads them: name=value pairs apart by whitespace,
// a value quoted with ' or " or in {} keeping its spaces, a backslash taking the next character
// as it is; a name alone is "true", and one that begins with "no" sets the rest to "false". A
// later value of a name (in any letter case) replaces an earlier one.
JobOptions parsedOptions(QByteArrayView text);

// Both files: the system's (CUPS_SERVERROOT/lpoptions) and the user's (~/.cups/lpoptions).
struct LpOptions
{
    std::vector<LpOptionsLine> system;
    std::vector<LpOptionsLine> user;

    // The files the environment names, as libcups finds them: CUPS_SERVERROOT (else /etc/cups)
    // and HOME (else the user's home from the password database). A file that is missing or
    // cannot be read has no lines.
    static LpOptions read();
};

// The default destination as `lp` chooses it, before asking the scheduler: LPDEST, else PRINTER
// unless it is "lp", else the first Default line of the user's file, else of the system's. An
// empty variable counts as unset. Nothing: the scheduler's default.
struct LocalDefault
{
    enum class Source { Lpdest, Printer, UserOptions, SystemOptions };
    QByteArray destination; // "queue" or "queue/instance"
    Source source = Source::Lpdest;

    bool operator==(const LocalDefault &) const = default;
};
std::optional<LocalDefault> localDefault(const QByteArray &lpdest, const QByteArray &printer,
                                         const LpOptions &options);
// Where a default that names no printer came from, for the message that says so
// ("LPDEST", "~/.cups/lpoptions").
QString sourceName(LocalDefault::Source source);

// The saved options of `destination` ("queue" or "queue/instance") that `lp -d` sends: the
// options of the first line for exactly that destination (names told apart without regard to
// letter case) in the system's file, each replaced by the user's first such line. An instance
// takes nothing from the lines of its queue.
JobOptions savedOptionsOf(const LpOptions &options, const QByteArray &destination);

// The instances the files name of `queue`, as "queue/instance" with the queue's own spelling,
// each once, in the order of the files (system first). A Default line names one too.
std::vector<QByteArray> instancesOf(const LpOptions &options, const QByteArray &queue);

} // namespace print
