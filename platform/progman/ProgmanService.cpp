#include "ProgmanService.h"

namespace progman {

ProgmanService::ProgmanService(ProgramGroups &groups, QObject *parent)
    : QObject(parent)
    , m_groups(groups)
{
}

void ProgmanService::Execute(const QByteArray &command)
{
    m_groups.execute(command);
}

} // namespace progman
