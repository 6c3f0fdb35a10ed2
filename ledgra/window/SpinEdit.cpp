#include "ledgra/window/SpinEdit.h"

#include "ledgra/text/IntegerText.h"
#include "shared/ErrorReport.h"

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
      m_minimum(minimum),
      m_maximum(maximum),
      m_edit(new QLineEdit(this)),
      m_up(makeStepButton(Qt::UpArrow, QStringLiteral("Up"), this)),
      m_down(makeStepButton(Qt::DownArrow, QStringLiteral("Down"), this))
{
    m_edit->setMaxLength(kMaxLength);
    // Input methods that honour it offer digits and signs only.
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->installEventFilter(this);
    // The box itself keeps the default NoFocus (setting a policy here would pass it on to the
    // proxy), so a click on a step button finds no control to focus.
    setFocusProxy(m_edit);

    connect(m_edit, &QLineEdit::textChanged, this, &SpinEdit::textChanged);
    connect(m_up, &QToolButton::clicked, this, shared::guarded([this] { stepBy(1); }));
    connect(m_down, &QToolButton::clicked, this, shared::guarded([this] { stepBy(-1); }));
    placeButtons();
}

QSize SpinEdit::sizeHint() const
{
    return m_edit->sizeHint();
}

QSize SpinEdit::minimumSizeHint() const
{
    return m_edit->minimumSizeHint();
}

QString SpinEdit::text() const
{
    return m_edit->text();
}

void SpinEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

int SpinEdit::value() const
{
    return parseInteger(m_edit->text()).value_or(m_minimum);
}

void SpinEdit::setValue(int value)
{
    const QString written = QString::number(std::clamp(value, m_minimum, m_maximum));
    if (written != m_edit->text())
        m_edit->setText(written);
}

void SpinEdit::stepBy(int steps)
{
    const std::int64_t next = std::int64_t{value()} + steps;
    setValue(static_cast<int>(std::clamp<std::int64_t>(next, m_minimum, m_maximum)));
}

void SpinEdit::correct()
{
    const int v = value();
    if (v < m_minimum || v > m_maximum)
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
    QCoreApplication::sendEvent(m_edit, &filtered);
    return true;
}

bool SpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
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
    m_edit->setGeometry(rect());
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_edit);
    const int inner = std::max(2, height() - 2 * frame);
    const int buttonWidth = std::max(9, inner * 2 / 3);
    const int x = width() - frame - buttonWidth;
    const int upHeight = inner / 2;
    m_up->setGeometry(x, frame, buttonWidth, upHeight);
    m_down->setGeometry(x, frame + upHeight, buttonWidth, inner - upHeight);
    m_edit->setTextMargins(0, 0, buttonWidth, 0);
}

} // namespace ledgra
