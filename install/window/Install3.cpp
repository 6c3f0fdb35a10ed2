#include "install/window/Install3.h"

#include "dde/BusAddress.h"
#include "dde/Conversation.h"
#include "dde/OffThreadConversation.h"
#include "dde/ShellLink.h"
#include "install/logic/TargetDirCheck.h"
#include "install/window/EndProcess.h"
#include "install/window/FormStyle.h"
#include "install/window/Install2.h"
#include "shared/ErrorReport.h"
#include "shared/FormScaler.h"
#include "shared/InfoNotice.h"
#include "shared/ScreenCentring.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <cstdio>

namespace install {
namespace {

const QString GroupName = QStringLiteral("Ledgra");

// The whole program-group question, whatever the service does (hangs while it starts, never
// answers, leaves half-way), is answered within 15 s of YES: the conversation's waits end after
// this, and a wait that does not is given up shortly after.
constexpr std::chrono::milliseconds kGroupQuestionTime(10000);
// Time for the commands sent to reach the bus when the conversation closes.
constexpr std::chrono::milliseconds kFlushTime(3000);

struct GroupItem
{
    const char *title;
    const char *fileName;
};

// The group's items, in the order they are added.
constexpr GroupItem GroupItems[] = {
    {"Ledgra", "Ledgra.exe"}, {"Readme", "Readme.txt"},   {"Vendor", "Vendor.txt"},
    {"File_id", "File_Id.diz"}, {"License", "license.txt"},
};

// Commands are text in the host's encoding, UTF-8, so a target directory with any letters
// reaches the shell intact; nothing is cut to a fixed length.
QByteArray createGroupCommand(const QString &group)
{
    return (QLatin1String("[CreateGroup(") + group + QLatin1String(")]\r\n")).toUtf8();
}

// The quotation marks keep a command line with blanks, commas or brackets one argument.
QByteArray addItemCommand(const QString &commandLine, const QString &title)
{
    return (QLatin1String("[AddItem(\"") + commandLine + QLatin1String("\",") + title
            + QLatin1String(")]\r\n"))
        .toUtf8();
}

} // namespace

TForm3 *Form3 = nullptr;

TForm3::TForm3(int screenWidth, std::unique_ptr<dde::Conversation> conversation)
    : m_processEnd(endProcess)
{
    if (conversation) {
        DDEClient = std::make_unique<dde::OffThreadConversation>(std::move(conversation));
        connect(DDEClient.get(), &dde::OffThreadConversation::answered, this,
                shared::guarded([this](const dde::ConversationReply &reply) { answered(reply); }));
    }
    setUpForm(*this, QStringLiteral("Ledgra - QUICK INSTALL"), 387, 148,
              shared::FormRole::Question);
    new shared::ScreenCentring(*this);

    Label1 = addLabel(*this, QStringLiteral("Would you like to create a new program group ?"),
                      QRect(56, 24, 274, 13), LabelSize::FitText);
    Button1 = addButton(*this, QStringLiteral("YES"), QRect(64, 64, 97, 49));
    Button2 = addButton(*this, QStringLiteral("NO"), QRect(232, 64, 97, 49));
    Label3 = addLabel(*this, QStringLiteral("Label3"), QRect(64, 128, 65, 13), LabelSize::Fixed);
    Label3->hide();
    Button1->setFocus();
    keepAboveBackdrop(*this);

    connect(Button1, &QPushButton::clicked, this, shared::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, shared::guarded([this] { Button2Click(); }));

    FormCreate(screenWidth);
}

TForm3::~TForm3() = default;

void TForm3::FormCreate(int screenWidth)
{
    shared::scaleForm(*this, screenWidth);
}

void TForm3::setTargetDir(const QString &targetDir)
{
    Label3->setText(targetDir);
}

// The conversation is waited on with the window's event loop running; the buttons stay off
// meanwhile, so that neither a second YES nor a NO starts inside this one. Each command is sent
// once the one before it has been answered (and a message about it dismissed), each after an
// attempt to open the conversation.
void TForm3::Button1Click()
{
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    // The service does not know the installer's working directory: a target directory typed
    // relative to it is named by the full path the copy resolved it to.
    const QString targetDir = Label3->text();
    const QString basePath
        = (isFullDosPath(targetDir) ? targetDir : fullTargetDir(targetDir, Form2->SourceDir)) + u'\\';
    m_commands = {createGroupCommand(GroupName)};
    for (const GroupItem &item : GroupItems)
        m_commands.append(addItemCommand(basePath + QLatin1String(item.fileName), QLatin1String(item.title)));
    m_sent = 0;
    DDEClient->setLink(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    DDEClient->setDeadline(QDeadlineTimer(kGroupQuestionTime));
    DDEClient->open();
}

void TForm3::answered(const dde::ConversationReply &reply)
{
    if (!reply.succeeded())
        reportFailure(reply);
    switch (reply.operation) {
    case dde::ConversationOperation::Open:
        return DDEClient->execute(m_commands.at(m_sent));
    case dde::ConversationOperation::Execute:
        if (++m_sent < m_commands.size())
            return DDEClient->open();
        shared::showInformation(QStringLiteral("Program installed succesfully!"));
        // However long the last message stood, what was sent gets its own time to reach the bus.
        DDEClient->setDeadline(QDeadlineTimer(kFlushTime));
        return DDEClient->close();
    case dde::ConversationOperation::Close:
        m_processEnd();
        return;
    }
}

// What the installer says when a step of the conversation fails, whatever the reason: an open
// that failed is reported on standard error (once); a command that was not carried to the
// service, in a message about the group or the item it was for.
void TForm3::reportFailure(const dde::ConversationReply &reply)
{
    switch (reply.operation) {
    case dde::ConversationOperation::Open:
        return reportUnreachable(reply.outcome.failure().text);
    case dde::ConversationOperation::Execute:
        return shared::showInformation(m_sent == 0 ? QStringLiteral("Unable to create group.")
                                                  : QStringLiteral("Unable to create item."));
    case dde::ConversationOperation::Close:
        return;
    }
}

// The first time the conversation cannot be opened, standard error says why and what is
// missing, once, before the messages say that nothing could be created.
void TForm3::reportUnreachable(const QString &why)
{
    if (m_unreachableReported)
        return;
    m_unreachableReported = true;
    const dde::BusAddress address(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    std::fprintf(stderr,
                 "install: the program group cannot be created: %s. The program-group service %s "
                 "comes with the package %s.\n",
                 qPrintable(why), qPrintable(address.busName()), dde::kShellPackage);
    std::fflush(stderr);
}

void TForm3::Button2Click()
{
    shared::showInformation(QStringLiteral("Program files installed succesfully!"));
    QCoreApplication::quit();
}

} // namespace install
