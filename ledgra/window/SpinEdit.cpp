#include "SpinEdit.h"

#include "ErrorReport.h"
#include "IntegerText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

namespace ledgra {
namespace {

// Longest text the box holds.
constexpr int kMaxLength = 10;

QToolButton *makeStepButton(Qt::ArrowType arrow, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::NoFocus);
    // Holding a button down repeats its step.
    button->setAutoRepeat(true);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

} // namespace

SpinEdit::SpinEdit(int minimum, int maximum, QWidget *parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(maximum),
      edit_(new QLineEdit(this)),
      up_(makeStepButton(Qt::UpArrow, QStringLiteral("Up"), this)),
      down_(makeStepButton(Qt::DownArrow, QStringLiteral("Down"), this))
{
    edit_->setMaxLength(kMaxLength);
    // Input methods that honour it offer digits and signs only.
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit_->setFocusPolicy(Qt::ClickFocus);
    edit_->installEventFilter(this);
    // The box itself keeps the default NoFocus (setting a policy here would pass it on to the
    // proxy), so a click on a step button finds no control to focus.
    setFocusProxy(edit_);

    connect(edit_, &QLineEdit::textChanged, this, &SpinEdit::textChanged);
    connect(up_, &QToolButton::clicked, this, shared::guarded([this] { stepBy(1); }));
    connect(down_, &QToolButton::clicked, this, shared::guarded([this] { stepBy(-1); }));
    placeButtons();
}

QSize SpinEdit::sizeHint() const
{
    return edit_->sizeHint();
}

QSize SpinEdit::minimumSizeHint() const
{
    return edit_->minimumSizeHint();
}

QString SpinEdit::text() const
{
    return edit_->text();
}

void SpinEdit::setText(const QString &text)
{
    edit_->setText(text);
}

int SpinEdit::value() const
{
    return parseInteger(edit_->text()).value_or(minimum_);
}

void SpinEdit::setValue(int value)
{
    const QString written = QString::number(std::clamp(value, minimum_, maximum_));
    if (written != edit_->text())
        edit_->setText(written);
}

void SpinEdit::stepBy(int steps)
{
    const std::int64_t next = std::int64_t{value()} + steps;
    setValue(static_cast<int>(std::clamp<std::int64_t>(next, minimum_, maximum_)));
}

void SpinEdit::correct()
{
    const int v = value();
    if (v < minimum_ || v > maximum_)
        setValue(v);
}

bool SpinEdit::acceptsTyped(const QString &text) const
{
    if (text == locale().decimalPoint())
        return true;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
    });
}

bool SpinEdit::filterKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        return true;
    case Qt::Key_Down:
        stepBy(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break; // refused below, like any character that is no part of a number
    default: {
        const QString typed = event->text();
        const bool shortcut =
            event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Editing keys and shortcuts (Backspace, Delete, cursor keys, paste) pass untouched:
        // pasted text is not filtered.
        if (shortcut || typed.isEmpty() || !typed.at(0).isPrint() || acceptsTyped(typed))
            return false;
    }
    }
    QApplication::beep();
    emit keyRefused();
    return true;
}

bool SpinEdit::filterInputMethod(QInputMethodEvent *event)
{
    // Compose and dead-key sequences and input-method commits arrive here, not as key presses:
    // each committed character passes the rule a typed one does.
    const QString commit = event->commitString();
    QString kept;
    for (const QChar c : commit) {
        if (acceptsTyped(QString(c)))
            kept += c;
    }
    if (kept.size() == commit.size())
        return false;

    QApplication::beep();
    emit keyRefused();
    // The rest of the event (the text being composed, a replacement of the text before the
    // cursor) still reaches the entry; a commit refused whole replaces nothing.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    if (kept.isEmpty())
        filtered.setCommitString(QString());
    else
        filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QCoreApplication::sendEvent(edit_, &filtered);
    return true;
}

bool SpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress)
            return filterKey(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod)
            return filterInputMethod(static_cast<QInputMethodEvent *>(event));
        if (event->type() == QEvent::FocusOut) {
            // Only a move to another control corrects the value; switching windows or opening
            // the context menu leaves the focus in the box as far as the dialog is concerned.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                correct();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpinEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void SpinEdit::placeButtons()
{
    // The entry fills the box; both buttons share its right edge inside the frame, one above the
    // other, and the text stops short of them.
    edit_->setGeometry(rect());
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit_);
    const int inner = std::max(2, height() - 2 * frame);
    const int buttonWidth = std::max(9, inner * 2 / 3);
    const int x = width() - frame - buttonWidth;
    const int upHeight = inner / 2;
    up_->setGeometry(x, frame, buttonWidth, upHeight);
    down_->setGeometry(x, frame + upHeight, buttonWidth, inner - upHeight);
    edit_->setTextMargins(0, 0, buttonWidth, 0);
}

} // namespace ledgra
