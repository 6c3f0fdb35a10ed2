/*
 * Puts a printer's state into words in layers: the state line builds on the refusal text, which
 * builds on the refusal reason. A refusal is tested before a pause, so a paused printer that also
 * refuses jobs is described as refusing. Idle and printing states that accept jobs give an empty
 * line.
 */
#include "print/core/PrinterStateText.h"

#include <QStringList>

#include <cstring>

namespace print {
namespace {

// An IPP keyword in words: "media-empty-error" is "Media empty".
QString reasonInWords(const QByteArray &keyword)
{
    QByteArray text = keyword;
    // At most one suffix comes off, and a keyword without one keeps all its words.
    for (const char *suffix : {"-error", "-warning", "-report"}) {
        if (text.endsWith(suffix)) {
            text.chop(qsizetype(std::strlen(suffix)));
            break;
        }
    }
    QString words = QString::fromUtf8(text).replace(u'-', u' ');
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

} // namespace

QString refusalReason(const PrinterState &state)
{
    if (!state.message.trimmed().isEmpty()) {
        QString message = QString::fromUtf8(state.message.trimmed());
        // Closing full stops go because printerStateLine() puts its own after the reason.
        while (message.endsWith(u'.'))
            message.chop(1);
        return message;
    }
    QStringList words;
    for (const QByteArray &reason : state.reasons) {
        // A paused printer says so by its state.
        if (reason != "paused")
            words.append(reasonInWords(reason));
    }
    return words.join(QStringLiteral(", "));
}

QString refusalText(const PrinterState &state)
{
    const QString reason = refusalReason(state);
    return reason.isEmpty() ? QStringLiteral("Not accepting jobs")
                            : QStringLiteral("Not accepting jobs: %1").arg(reason);
}

QString printerStateLine(const PrinterState &state)
{
    if (!state.acceptingJobs)
        return refusalText(state) + u'.';
    if (state.activity == PrinterState::Activity::Paused)
        return QStringLiteral("Paused: the sheets wait in its queue until it is resumed.");
    return {};
}

} // namespace print
