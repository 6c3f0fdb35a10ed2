#pragma once

#include <QWidget>

class QLabel;

namespace install {

// The backdrop: a maximised dark-blue window behind every installer screen, from its creation
// until the installer ends. Closing it only hides it.
class TForm4 final : public QWidget
{
    Q_OBJECT
public:
    // Shows itself, maximised, at the end of its creation.
    explicit TForm4(int screenWidth);

    QLabel *Label1 = nullptr;

private:
    void FormCreate(int screenWidth);
};

extern TForm4 *Form4;

} // namespace install
