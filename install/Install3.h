#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace dde {
class Conversation;
}

namespace install {

// The program-group question, the installer's last screen.
class TForm3 final : public QWidget
{
    Q_OBJECT
public:
    explicit TForm3(int screenWidth, std::unique_ptr<dde::Conversation> conversation);
    ~TForm3() override;

    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *Label3 = nullptr;  // hidden: holds TargetDir, set by the copy before this is shown
    std::unique_ptr<dde::Conversation> DDEClient;

    void Button1Click();
    void Button2Click();

    // Keeps the directory the files were copied to, for the group's items (in Label3).
    void setTargetDir(const QString &targetDir);

    // How YES ends the process (endProcess() unless a test puts in its own).
    void setProcessEnd(std::function<void()> end) { processEnd_ = std::move(end); }

private:
    void FormCreate(int screenWidth);
    void openConversation();

    std::function<void()> processEnd_;
    bool unreachableReported_ = false;
};

extern TForm3 *Form3;

} // namespace install
