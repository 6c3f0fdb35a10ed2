#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace dde {
class Conversation;
class OffThreadConversation;
struct ConversationReply;
}

namespace install {

// The program-group question, the installer's last screen. Its conversation with the shell's
// program-group service runs on a thread of its own; YES sends the commands one after the other
// as the answers come back, with the window's event loop running throughout.
class TForm3 final : public QWidget
{
    Q_OBJECT
public:
    // Talks to the program-group service through `conversation` (to none when it is null).
    explicit TForm3(int screenWidth, std::unique_ptr<dde::Conversation> conversation);
    ~TForm3() override;

    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *Label3 = nullptr;  // hidden: holds TargetDir (setTargetDir), set before this is shown
    std::unique_ptr<dde::OffThreadConversation> DDEClient;

    void Button1Click();
    void Button2Click();

    // Keeps the directory the files were copied to, for the group's items (in Label3).
    void setTargetDir(const QString &targetDir);

    // How YES ends the process (endProcess() unless a test puts in its own).
    void setProcessEnd(std::function<void()> end) { m_processEnd = std::move(end); }

private:
    void FormCreate(int screenWidth);
    // The next step of YES, as the conversation answers the last one.
    void answered(const dde::ConversationReply &reply);
    // What is said when a step of the conversation failed.
    void reportFailure(const dde::ConversationReply &reply);
    void reportUnreachable(const QString &why);

    std::function<void()> m_processEnd;
    QList<QByteArray> m_commands; // the group's, then each item's
    int m_sent = 0;               // how many of them have been answered
    bool m_unreachableReported = false;
};

extern TForm3 *Form3;

} // namespace install
