/*
 * Reads the lpoptions files of the system and the user, and answers from them which destination is
 * the default, what options are saved for one and which instances a queue has. LpOptions::read
 * loads each file through lpOptionsLines, which cuts lines into queue, instance and options and
 * leaves the options to parsedOptions. The two files are kept apart so that the lookups can decide
 * between them: the user's file wins for the default and for single options. Names are compared
 * with letter case aside throughout.
 */
#include "print/core/LpOptions.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace print {
namespace {

// The white space of libcups' parsers.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray trimmedLeft(QByteArray text)
{
    qsizetype start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    return text.mid(start);
}

QByteArray trimmedRight(QByteArray text)
{
    qsizetype end = text.size();
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    text.truncate(end);
    return text;
}

// A configuration line as cupsFileGetConf gives it: only the first '#' counts, as a comment's
// start, or as itself when a backslash comes before it (the backslash goes).
QByteArray withoutComment(QByteArray line)
{
    // An escaped first '#' also shields later ones: "x\#1 # note" becomes "x#1 # note", with the
    // rest of the line kept.
    const qsizetype hash = line.indexOf('#');
    if (hash < 0)
        return line;
    if (hash > 0 && line[hash - 1] == '\\') {
        line.remove(hash - 1, 1);
        return line;
    }
    line.truncate(hash);
    return trimmedRight(line);
}

// Keeps one entry per name. A repeated name gets the new value but keeps its place and first
// spelling: "Media=A4" followed by "media=Letter" leaves Media=Letter. Merging the two files in
// savedOptionsOf depends on this.
void addOption(JobOptions &options, QByteArray name, QByteArray value)
{
    if (name.isEmpty())
        return;
    // The two names of print quality replace each other, as in libcups.
    const auto removeNamed = [&options](const char *other) {
        options.erase(std::remove_if(options.begin(), options.end(),
                                     [&](const auto &option) { return sameName(option.first, other); }),
                      options.end());
    };
    if (sameName(name, "cupsPrintQuality"))
        removeNamed("print-quality");
    else if (sameName(name, "print-quality"))
        removeNamed("cupsPrintQuality");
    for (auto &option : options) {
        if (sameName(option.first, name)) {
            option.second = std::move(value);
            return;
        }
    }
    options.emplace_back(std::move(name), std::move(value));
}

bool sameDestination(const LpOptionsLine &line, QByteArrayView queue, QByteArrayView instance)
{
    return sameName(line.queue, queue) && sameName(line.instance, instance);
}

// When a file names a destination on several lines, the first one counts and the later ones are
// ignored, not merged. The pointer refers into `lines` and lasts only as long as that vector is
// unchanged.
const LpOptionsLine *firstLineFor(const std::vector<LpOptionsLine> &lines, QByteArrayView queue,
                                  QByteArrayView instance)
{
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const LpOptionsLine &line) {
        return sameDestination(line, queue, instance);
    });
    return found != lines.end() ? &*found : nullptr;
}

const LpOptionsLine *firstDefault(const std::vector<LpOptionsLine> &lines)
{
    const auto found = std::find_if(lines.begin(), lines.end(), [](const LpOptionsLine &line) { return line.isDefault; });
    return found != lines.end() ? &*found : nullptr;
}

QByteArray destinationOf(const LpOptionsLine &line)
{
    return line.instance.isEmpty() ? line.queue : line.queue + '/' + line.instance;
}

std::vector<LpOptionsLine> linesOfFile(const QString &path)
{
    // A file that cannot be opened counts as one with no lines, since having no lpoptions is
    // normal.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return lpOptionsLines(file.readAll());
}

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    // The entry lies in storage that a later getpwuid call may overwrite, so its folder is copied
    // into a QString at once. An empty result makes read() leave out the user's file.
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

} // namespace

std::vector<LpOptionsLine> lpOptionsLines(QByteArrayView text)
{
    std::vector<LpOptionsLine> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        // A line ends at LF, CR or CR LF.
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArray line = trimmedLeft(withoutComment(text.sliced(start, end - start).toByteArray()));
        // CR LF is stepped over as one line end. After a last line with no line end, `start`
        // passes the text's size by one, which ends the loop.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);

        qsizetype word = 0;
        while (word < line.size() && !isSpace(line[word]))
            ++word;
        const QByteArrayView keyword = QByteArrayView(line).first(word);
        const bool isDefault = sameName(keyword, "default");
        // Blank lines have an empty keyword and are dropped here, together with lines of other
        // keywords.
        if (!isDefault && !sameName(keyword, "dest"))
            continue;
        const QByteArray value = trimmedRight(trimmedLeft(line.mid(word)));
        qsizetype at = 0;
        while (at < value.size() && !isSpace(value[at]) && value[at] != '/')
            ++at;
        // For "office/draft media=A4", `at` stops at 6 and the queue is "office"; the instance
        // runs from 7 to 12, "draft"; the options start at 13, past the space.
        LpOptionsLine parsed{isDefault, value.left(at), {}, {}};
        if (at < value.size() && value[at] == '/') {
            const qsizetype from = ++at;
            while (at < value.size() && !isSpace(value[at]))
                ++at;
            parsed.instance = value.mid(from, at - from);
        }
        if (parsed.queue.isEmpty())
            continue; // names no printer that can be there
        // With no options, as in "office", at + 1 would be 7 in a text of 6 characters; the
        // minimum keeps the slice within the text and yields no options.
        parsed.options = parsedOptions(QByteArrayView(value).sliced(std::min(at + 1, value.size())));
        lines.push_back(std::move(parsed));
    }
    return lines;
}

JobOptions parsedOptions(QByteArrayView text)
{
    QByteArray rest = text.toByteArray();
    // One pair of braces around the whole text is taken off, so "{a=1 b=2}" reads as "a=1 b=2".
    if (rest.startsWith('{') && rest.size() > 1 && rest.endsWith('}'))
        rest = rest.sliced(1, rest.size() - 2);
    JobOptions options;
    qsizetype at = 0;
    const auto atEnd = [&] { return at >= rest.size(); };
    while (!atEnd() && isSpace(rest[at]))
        ++at;
    while (!atEnd()) {
        const qsizetype nameStart = at;
        while (!atEnd() && !isSpace(rest[at]) && rest[at] != '=')
            ++at;
        // An '=' with no name before it ends the parsing, and what was read so far is kept: "a=1
        // =2 b=3" gives only a=1.
        if (at == nameStart)
            break;
        QByteArray name = rest.sliced(nameStart, at - nameStart);
        // White space may stand before the '=' but ends the value when it comes right after:
        // "media =A4" gives A4, while "media = A4" gives an empty media and a boolean named A4.
        while (!atEnd() && isSpace(rest[at]))
            ++at;
        if (atEnd() || rest[at] != '=') {
            // A name alone is a boolean.
            if (name.size() >= 2 && sameName(QByteArrayView(name).first(2), "no"))
                addOption(options, name.mid(2), "false");
            else
                addOption(options, std::move(name), "true");
            continue;
        }
        ++at;
        QByteArray value;
        // A value is put together from pieces until white space outside quotes and braces. Quotes
        // and braces count only at the start of a piece, that is, first in the value or after a
        // comma, a closing quote or a closing brace. So 'a b','c d' gives "a b,c d", but in x'a b'
        // the quote is plain text and the value ends as "x'a".
        while (!atEnd() && !isSpace(rest[at])) {
            const char c = rest[at];
            if (c == ',') {
                value += c;
                ++at;
            } else if (c == '\'' || c == '"') {
                ++at;
                // A backslash lets the quote character itself into the value. A quote that is
                // never closed takes in the rest of the text.
                while (!atEnd() && rest[at] != c) {
                    if (rest[at] == '\\' && at + 1 < rest.size())
                        ++at;
                    value += rest[at++];
                }
                if (!atEnd())
                    ++at; // the closing quote
            } else if (c == '{') {
                // A collection is copied with its braces, and white space inside does not end it.
                // In "{size={x=1 y=2}}" the depth goes 1, 2, 1, 0 and the copy stops at the last
                // brace. Escaped braces lose their backslash and are not counted.
                for (int depth = 0; !atEnd();) {
                    const char d = rest[at];
                    if (d == '\\' && at + 1 < rest.size()) {
                        value += rest[at + 1];
                        at += 2;
                        continue;
                    }
                    value += d;
                    ++at;
                    if (d == '{') {
                        ++depth;
                    } else if (d == '}' && --depth == 0) {
                        break;
                    }
                }
            } else {
                while (!atEnd() && !isSpace(rest[at])) {
                    if (rest[at] == '\\' && at + 1 < rest.size())
                        ++at;
                    value += rest[at++];
                }
            }
        }
        if (!atEnd())
            ++at; // the white space that ended the value
        while (!atEnd() && isSpace(rest[at]))
            ++at;
        addOption(options, std::move(name), std::move(value));
    }
    return options;
}

LpOptions LpOptions::read()
{
    QString serverRoot = qEnvironmentVariable("CUPS_SERVERROOT");
    // A variable that is set but empty counts as unset; otherwise the path would begin at the root
    // folder.
    if (serverRoot.isEmpty())
        serverRoot = QStringLiteral("/etc/cups");
    LpOptions options;
    options.system = linesOfFile(serverRoot + QStringLiteral("/lpoptions"));
    if (const QString home = homeFolder(); !home.isEmpty())
        options.user = linesOfFile(home + QStringLiteral("/.cups/lpoptions"));
    return options;
}

// The first source that names a destination wins, without a check that the destination exists. No
// result means that neither the environment nor the files decide.
std::optional<LocalDefault> localDefault(const QByteArray &lpdest, const QByteArray &printer,
                                         const LpOptions &options)
{
    if (!lpdest.isEmpty())
        return LocalDefault{lpdest, LocalDefault::Source::Lpdest};
    // "lp" in `printer` is passed over as if nothing were set, so the files still get their say.
    if (!printer.isEmpty() && printer != "lp")
        return LocalDefault{printer, LocalDefault::Source::Printer};
    if (const LpOptionsLine *line = firstDefault(options.user))
        return LocalDefault{destinationOf(*line), LocalDefault::Source::UserOptions};
    if (const LpOptionsLine *line = firstDefault(options.system))
        return LocalDefault{destinationOf(*line), LocalDefault::Source::SystemOptions};
    return std::nullopt;
}

QString sourceName(LocalDefault::Source source)
{
    switch (source) {
    case LocalDefault::Source::Lpdest:
        return QStringLiteral("LPDEST");
    case LocalDefault::Source::Printer:
        return QStringLiteral("PRINTER");
    case LocalDefault::Source::UserOptions:
        return QStringLiteral("~/.cups/lpoptions");
    case LocalDefault::Source::SystemOptions:
        break;
    }
    // cleanPath drops a trailing slash, so "/etc/cups/" is shown as "/etc/cups/lpoptions" with a
    // single slash.
    return QDir::cleanPath(qEnvironmentVariable("CUPS_SERVERROOT", QStringLiteral("/etc/cups"))) + QStringLiteral("/lpoptions");
}

JobOptions savedOptionsOf(const LpOptions &options, const QByteArray &destination)
{
    const qsizetype slash = destination.indexOf('/');
    const QByteArrayView queue = slash < 0 ? QByteArrayView(destination) : QByteArrayView(destination).first(slash);
    const QByteArrayView instance = slash < 0 ? QByteArrayView() : QByteArrayView(destination).sliced(slash + 1);
    JobOptions saved;
    // The system's line is added first so that the user's replaces it option by option: media=A4
    // sides=one-sided with the user's media=Letter gives media=Letter and sides=one-sided. Queue
    // and instance must both match, so "office/draft" takes nothing from the line for "office".
    for (const auto *lines : {&options.system, &options.user}) {
        if (const LpOptionsLine *line = firstLineFor(*lines, queue, instance)) {
            for (const auto &[name, value] : line->options)
                addOption(saved, name, value);
        }
    }
    return saved;
}

std::vector<QByteArray> instancesOf(const LpOptions &options, const QByteArray &queue)
{
    std::vector<QByteArray> instances;
    std::vector<QByteArray> seen;
    for (const auto *lines : {&options.system, &options.user}) {
        for (const LpOptionsLine &line : *lines) {
            if (line.instance.isEmpty() || !sameName(line.queue, queue))
                continue;
            // An instance named in both files, or twice in one, is listed once, in the spelling
            // met first. With "Office/draft" in the system's file and "office/DRAFT" in the
            // user's, queue "office" gives just "office/draft", the queue spelled as the caller
            // passed it.
            if (std::any_of(seen.begin(), seen.end(), [&](const QByteArray &s) { return sameName(s, line.instance); }))
                continue;
            seen.push_back(line.instance);
            instances.push_back(queue + '/' + line.instance);
        }
    }
    return instances;
}

} // namespace print
