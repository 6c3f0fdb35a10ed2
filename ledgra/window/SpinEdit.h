#pragma once

#include <QWidget>

class QInputMethodEvent;
class QLineEdit;
class QToolButton;

namespace ledgra {

// A one-line entry with an up and a down button at its right edge that holds a whole number as
// free text. The text may be anything (empty, "0", pasted letters); value() reads it by
// parseInteger, or as the minimum when it is not an integer. Writing clamps to the range. Typing
// (keys, and text committed by an input method) accepts only digits, signs and the decimal
// separator; when the focus moves to another control a value outside the range is written again,
// so brought into it.
// The entry takes the focus only when clicked (no tab stop); the box around it and the buttons
// take none, so that a click on a button leaves the focus where it was.
class SpinEdit final : public QWidget
{
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, QWidget *parent = nullptr);

    QString text() const;
    // Writes the text as it stands, unchecked, as pasting does.
    void setText(const QString &text);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // The value the text stands for; not clamped, so a typed "0" reads 0 until corrected.
    int value() const;
    // Writes the value brought into the range; a text equal to the present one is no change.
    void setValue(int value);
    // Adds steps to the value read and writes the result.
    void stepBy(int steps);
    // What leaving the box does: a value read outside the range is written again.
    void correct();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    // Every change of the text, typed or written; writing the present text again is no change.
    void textChanged(const QString &text);
    // A key was refused (the box beeped and the text stayed as it was).
    void keyRefused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool acceptsTyped(const QString &text) const;
    // True when the key was handled here (stepped or refused).
    bool filterKey(QKeyEvent *event);
    // True when a committed character was refused; the rest of the event is passed on.
    bool filterInputMethod(QInputMethodEvent *event);
    void placeButtons();

    int m_minimum;
    int m_maximum;
    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace ledgra
