#pragma once

#include "ProgramGroups.h"

#include <QByteArray>
#include <QObject>
#include <QtDBus/qtdbusglobal.h>

namespace progman {

// The bus face of the program-group service: each Execute call carries one command text with its
// terminating zero. Callers do not wait for a reply, so none is sent.
class ProgmanService final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ledgra.dde.Conversation")
public:
    explicit ProgmanService(ProgramGroups &groups, QObject *parent = nullptr);

public slots:
    Q_NOREPLY void Execute(const QByteArray &command);

private:
    ProgramGroups &m_groups;
};

} // namespace progman
