// The print dialog on its own, filled as the print service fills it, and used by the keyboard
// alone: every key goes to the widget that has the focus at that moment.
#include "print/core/Destinations.h"
#include "print/core/PrinterStateText.h"
#include "print/ui/PrintDialog.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QtTest>

#include <memory>
#include <set>

using print::Destination;
using print::PrintDialog;
using print::PrinterDetails;
using print::PrinterState;

// addColumn() and QFETCH carry values as meta types. The declaration specialises a Qt template, so
// it has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<print::Dots>)

namespace {

Destination printer(const char *name, PrinterState state = {})
{
    // In order: name, whether it is the default, options, description, location, state.
    return {name, false, {}, {}, {}, std::move(state)};
}

Destination described(const char *name, const char *description, const char *location)
{
    // Marked as the default, so its entry also carries the word "Default" and grows wider.
    return {name, true, {}, description, location, {}};
}

// Refuses jobs. kPaused below still accepts them, so Print must stay enabled for it.
const PrinterState kOutOfPaper{PrinterState::Activity::Idle, false, "Out of paper", {}};
const PrinterState kPaused{PrinterState::Activity::Paused, true, {}, {"paused"}};

PrinterDetails twoPapersTwoResolutions()
{
    PrinterDetails details;
    details.papers = {{"na_letter_8.5x11in", 21590, 27940, 635, 635, 635, 635, {}},
                      {"iso_a4_210x297mm", 21000, 29700, 635, 635, 635, 635, {}}};
    // 300 x 300 comes first: it is what the dialog falls back to when no resolution was saved.
    details.resolutions = {{300, 300}, {600, 600}};
    return details;
}

// Whether the closed list shows its current entry whole: the text field the style draws it in
// (less a pixel each side) is as wide as the text.
bool showsWhole(const QComboBox &list)
{
    // QComboBox keeps its own initStyleOption() protected, so the fields that shape the edit field
    // are filled in here.
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.editable = list.isEditable();
    option.frame = list.hasFrame();
    option.currentText = list.currentText();
    const QRect field =
        list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
    return field.width() - 2 >= list.fontMetrics().horizontalAdvance(option.currentText);
}

bool showsWhole(const QLabel &line)
{
    // Height counts too: a label squeezed flat by the layout would pass on width alone.
    return line.contentsRect().width() >= line.fontMetrics().horizontalAdvance(line.text())
           && line.contentsRect().height() >= line.fontMetrics().height();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus is looked up for each key, as the last one may have moved it. A failed check here
    // returns only from this function, so callers that loop ask currentTestFailed() before going
    // on.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the keyboard");
    QTest::keyClick(focus, key, modifiers);
}

} // namespace

Q_DECLARE_METATYPE(std::vector<print::Destination>)

class PrintDialogTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrintDialog> m_dialog;

    // A dialog on the screen, with the keyboard, listing `printers` with `chosen` chosen and
    // its properties shown.
    void showListing(const std::vector<Destination> &printers, const QByteArray &chosen)
    {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        m_dialog->showPrinters(printers, chosen);
        // No service answers the dialog's signals in these tests, so the properties are handed
        // over here. They must name the chosen printer; those of another are ignored.
        m_dialog->showDetails(chosen, twoPapersTwoResolutions(), {"iso_a4_210x297mm", print::Dots{600, 600}});
        QCOMPARE(QApplication::focusWidget(), m_dialog->printerList());
    }

    std::vector<QWidget *> controls() const
    {
        // Starts with the list that has the focus at the beginning. Tests use this as the full set
        // of tab stops, so a new control in the dialog has to be added here.
        return {m_dialog->printerList(), m_dialog->copiesBox(), m_dialog->paperList(),
                m_dialog->resolutionList(), m_dialog->printButton(), m_dialog->cancelButton()};
    }

    QWidget *control(const QString &name) const
    {
        for (QWidget *widget : controls()) {
            // Either name will do; the result is null if no control bears it, which callers check.
            if (widget->objectName() == name || widget->accessibleName() == name)
                return widget;
        }
        return nullptr;
    }

private slots:
    void init() { m_dialog = std::make_unique<PrintDialog>(); }

    void cleanup()
    {
        // The dialog goes first, so that the check below finds only windows that were left behind.
        m_dialog.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    void takesTheKeyboardWhenShown()
    {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        // Retried, because the focus can arrive a little after the window becomes active.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_dialog->printerList()));
    }

    void printIsDisabledWhileThePrintersAreLookedUp()
    {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QVERIFY(!m_dialog->printButton()->isEnabled());
        QVERIFY(m_dialog->statusLine()->text().startsWith(QStringLiteral("Looking for printers")));
        // Return with Print disabled must leave the dialog open; Escape has to work all the same,
        // so that a slow look-up can be given up.
        press(Qt::Key_Return);
        QVERIFY(m_dialog->isVisible());
        press(Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    }

    void tabVisitsEveryControl()
    {
        showListing({printer("alpha"), printer("beta")}, "alpha");
        std::set<QWidget *> visited;
        // As many Tabs as there are controls: the first focus is noted before any key, and the
        // last Tab must lead back to the printer list. Equal sets then mean that no control was
        // skipped and nothing else took the focus.
        for (std::size_t step = 0; step < controls().size(); ++step) {
            visited.insert(QApplication::focusWidget());
            press(Qt::Key_Tab);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_dialog->printerList()));
        const std::vector<QWidget *> all = controls();
        QCOMPARE(visited, std::set<QWidget *>(all.begin(), all.end()));
    }

    // The focus moved from the printer list by Tab through the controls named in `path` in
    // turn ("<name": back with Shift+Tab), then `key`: how the dialog ends.
    void keysEndTheDialog_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("result");
        // Plain ints, because the column is an int and the streamed type must match it.
        const int printed = QDialog::Accepted;
        const int cancelled = QDialog::Rejected;
        QTest::newRow("Return in the printer list") << QStringList() << Qt::Key_Return << printed;
        QTest::newRow("Return in the copies") << QStringList{"copies"} << Qt::Key_Return << printed;
        QTest::newRow("Return in the paper") << QStringList{"paper"} << Qt::Key_Return << printed;
        QTest::newRow("Return in the resolution") << QStringList{"resolution"} << Qt::Key_Return << printed;
        QTest::newRow("Enter in the resolution") << QStringList{"resolution"} << Qt::Key_Enter << printed;
        QTest::newRow("Return on Print") << QStringList{"Print"} << Qt::Key_Return << printed;
        // A push button in a QDialog is auto-default unless told otherwise, so Return on a focused
        // Cancel would press it. Here Return has to mean Print wherever the focus is, and the rows
        // after this one look for a default left behind by an earlier focus.
        QTest::newRow("Return on Cancel means Print too") << QStringList{"Cancel"} << Qt::Key_Return << printed;
        QTest::newRow("after Tab passed over Cancel") << QStringList{"Cancel", "copies"} << Qt::Key_Return
                                                      << printed;
        QTest::newRow("after Tab passed over Cancel, in the paper")
            << QStringList{"Cancel", "Print", "paper"} << Qt::Key_Return << printed;
        QTest::newRow("after the focus was on Print and moved back")
            << QStringList{"Print", "<resolution"} << Qt::Key_Return << printed;
        QTest::newRow("after the focus was on Print and moved back to the list")
            << QStringList{"Print", "<printers"} << Qt::Key_Return << printed;
        QTest::newRow("Escape in the printer list") << QStringList() << Qt::Key_Escape << cancelled;
        QTest::newRow("Escape in the copies") << QStringList{"copies"} << Qt::Key_Escape << cancelled;
        QTest::newRow("Escape in the resolution") << QStringList{"resolution"} << Qt::Key_Escape << cancelled;
        QTest::newRow("Escape on Print") << QStringList{"Print"} << Qt::Key_Escape << cancelled;
        QTest::newRow("Escape after Tab passed over Cancel") << QStringList{"Cancel", "paper"} << Qt::Key_Escape
                                                             << cancelled;
    }

    void keysEndTheDialog()
    {
        QFETCH(QStringList, path);
        QFETCH(Qt::Key, key);
        QFETCH(int, result);
        showListing({printer("alpha"), printer("beta")}, "alpha");
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        // A copy, since remove() below strips the `<` from it; the failure message then shows the
        // bare name.
        for (QString name : path) {
            const bool back = name.startsWith(u'<');
            QWidget *target = control(back ? name.remove(0, 1) : name);
            QVERIFY2(target, qPrintable(name));
            // Twelve steps are two rounds of the six controls. A target that Tab cannot reach then
            // ends in a failed comparison, not an endless loop.
            for (int step = 0; step < 12 && QApplication::focusWidget() != target; ++step) {
                press(back ? Qt::Key_Backtab : Qt::Key_Tab);
                if (QTest::currentTestFailed())
                    return;
            }
            QCOMPARE(QApplication::focusWidget(), target);
        }
        // Moving the focus must not have ended the dialog; only then does the one signal below
        // belong to `key`.
        QVERIFY(finished.isEmpty());
        press(key);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toInt(), result);
        QCOMPARE(m_dialog->printer(), QByteArray("alpha"));
    }

    void aPrinterThatRefusesJobsCannotBeChosenToPrint()
    {
        showListing({printer("alpha", kOutOfPaper), printer("beta", kPaused)}, "alpha");
        // The entry gives the reason without a full stop, the state line further down with one,
        // though the message itself has none.
        QCOMPARE(m_dialog->printerList()->itemText(0),
                 QString::fromUtf8("alpha \u2014 Not accepting jobs: Out of paper"));
        QVERIFY(!m_dialog->printButton()->isEnabled());
        QVERIFY(m_dialog->stateLine()->isVisible());
        QCOMPARE(m_dialog->stateLine()->text(), QStringLiteral("Not accepting jobs: Out of paper."));
        press(Qt::Key_Return);
        QVERIFY(m_dialog->isVisible());

        // A paused printer takes the jobs.
        press(Qt::Key_Down);
        // Down on the closed list moves the choice at once, without opening it.
        QCOMPARE(m_dialog->printer(), QByteArray("beta"));
        QVERIFY(m_dialog->printButton()->isEnabled());
        QVERIFY(m_dialog->stateLine()->text().startsWith(QStringLiteral("Paused")));

        // Its details say it stopped accepting jobs since it was listed.
        PrinterDetails details = twoPapersTwoResolutions();
        // The state in the details replaces the one from the listing: accepting goes from true to
        // false, so Print is disabled and the entry's text is rewritten.
        details.state = PrinterState{PrinterState::Activity::Paused, false, {}, {"paused"}};
        m_dialog->showDetails("beta", details, {});
        QVERIFY(!m_dialog->printButton()->isEnabled());
        QCOMPARE(m_dialog->printerList()->currentText(), QString::fromUtf8("beta \u2014 Paused, Not accepting jobs"));
        press(Qt::Key_Return);
        QVERIFY(m_dialog->isVisible());
        press(Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
    }

    // Each printer chosen in turn by keys, and back: its entry and state line read whole in the
    // closed list, and the dialog neither grows, shrinks nor moves as the state line comes and
    // goes, whether the widest is an entry or a state line.
    void theChosenEntryReadsWholeAndTheDialogStaysPut_data()
    {
        QTest::addColumn<std::vector<Destination>>("printers");
        QTest::newRow("an entry the widest")
            << std::vector<Destination>{described("ledgra-600", "Practice Room Laser", "Room 12"),
                                        printer("ledgra-paused", kPaused), printer("ledgra-plain"),
                                        printer("ledgra-reject", kOutOfPaper)};
        // The entries are short here; beta's state line, "Paused: the sheets wait in its queue
        // until it is resumed.", is what needs the width.
        QTest::newRow("a state line the widest")
            << std::vector<Destination>{printer("alpha"), printer("beta", kPaused), printer("gamma")};
    }

    void theChosenEntryReadsWholeAndTheDialogStaysPut()
    {
        QFETCH(std::vector<Destination>, printers);
        showListing(printers, printers.front().name);
        QApplication::processEvents(); // the layout's resizing, posted
        // The reference for every later turn: size and position must already allow for printers
        // not chosen yet, or the first wider one would change them.
        const QRect placed = m_dialog->geometry();
        // A failed comparison leaves only the lambda, so the loop below asks currentTestFailed()
        // after each turn.
        const auto check = [&](std::size_t chosen) {
            QApplication::processEvents();
            const QString what = QString::fromUtf8(printers[chosen].name);
            QCOMPARE(m_dialog->printer(), printers[chosen].name);
            QCOMPARE(m_dialog->printerList()->currentText(), print::printerLabel(printers[chosen]));
            QVERIFY2(showsWhole(*m_dialog->printerList()), qPrintable(what));
            QLabel &state = *m_dialog->stateLine();
            // The line is shown exactly when it has something to say; while it is hidden its width
            // is not checked.
            QCOMPARE(state.isVisible(), !print::printerStateLine(printers[chosen].state).isEmpty());
            QVERIFY2(!state.isVisible() || showsWhole(state), qPrintable(what));
            QCOMPARE(m_dialog->geometry(), placed);
        };
        // Down to the last printer and up again to the first.
        std::vector<std::size_t> turns;
        for (std::size_t chosen = 0; chosen < printers.size(); ++chosen)
            turns.push_back(chosen);
        // Counts down without the index passing below zero: the test comes before the decrement,
        // so for 4 printers the body sees 2, 1, 0 and the whole walk is 0 1 2 3 2 1 0.
        for (std::size_t chosen = printers.size() - 1; chosen-- > 0;)
            turns.push_back(chosen);
        for (std::size_t turn = 0; turn < turns.size(); ++turn) {
            // No key on the first turn, as showListing() has already chosen the first printer.
            if (turn > 0)
                press(turns[turn] > turns[turn - 1] ? Qt::Key_Down : Qt::Key_Up);
            check(turns[turn]);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A printer found on the network after the list came, wider than every listed one, reads
    // whole once chosen, and so does its state line.
    void aPrinterAddedLaterReadsWholeWhenChosen()
    {
        showListing({printer("alpha"), printer("beta")}, "alpha");
        QApplication::processEvents();
        const Destination late = described("Ledgra_Net_Printer", "Ledgra Net Printer",
                                           "Rehearsal Hall");
        // Joins at the end and leaves the choice on alpha, so two Downs reach it: alpha, beta,
        // then the new one.
        m_dialog->addPrinter(late);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QApplication::processEvents();
        QCOMPARE(m_dialog->printer(), late.name);
        QVERIFY(showsWhole(*m_dialog->printerList()));
    }

    // An entry and a state line wider than the screen leave the whole dialog on it.
    void entriesWiderThanTheScreenLeaveTheDialogOnIt()
    {
        const QRect screen = m_dialog->screen()->availableGeometry();
        // Six characters for every 20 pixels of screen: 1920 pixels give 96 repeats, 576
        // characters, which is wider than the screen once a character averages more than 3.3
        // pixels.
        const QByteArray wide = QByteArray("Laser ").repeated(screen.width() / 20);
        PrinterState refusing = kOutOfPaper;
        // Gives the second printer a long entry and state line too, though it is not the one
        // chosen: room kept for it must not push the dialog off the screen.
        refusing.message = wide;
        showListing({described("ledgra-600", wide.constData(), "Room 12"), printer("ledgra-reject", refusing)},
                    "ledgra-600");
        QApplication::processEvents();
        // frameGeometry() includes the window's title bar and borders, which geometry() leaves
        // out.
        QVERIFY2(screen.contains(m_dialog->frameGeometry()),
                 qPrintable(QStringLiteral("dialog at %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(m_dialog->frameGeometry().x())
                                .arg(m_dialog->frameGeometry().y())
                                .arg(m_dialog->frameGeometry().width())
                                .arg(m_dialog->frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

    // The resolution saved for the printer is offered once and chosen, listed by the printer or
    // not; with none saved, the first the printer lists is.
    void aSavedResolutionIsOfferedOnceAndChosen_data()
    {
        QTest::addColumn<std::optional<print::Dots>>("saved");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QPoint>("chosen");
        // The offered count shows duplicates: a listed 600 x 600 keeps the list at two entries,
        // while 1200 x 1200 is added as a third.
        QTest::newRow("one the printer lists") << std::optional(print::Dots{600, 600}) << 2 << QPoint(600, 600);
        QTest::newRow("one it does not list") << std::optional(print::Dots{1200, 1200}) << 3 << QPoint(1200, 1200);
        QTest::newRow("none") << std::optional<print::Dots>() << 2 << QPoint(300, 300);
    }

    void aSavedResolutionIsOfferedOnceAndChosen()
    {
        QFETCH(std::optional<print::Dots>, saved);
        QFETCH(int, offered);
        QFETCH(QPoint, chosen);
        m_dialog->show();
        m_dialog->showPrinters({printer("alpha")}, "alpha");
        m_dialog->showDetails("alpha", twoPapersTwoResolutions(), {"iso_a4_210x297mm", saved});
        QCOMPARE(m_dialog->resolutionList()->count(), offered);
        const std::optional<print::Dots> resolution = m_dialog->resolution();
        // Must hold a value before it is read through the arrow below.
        QVERIFY(resolution);
        QCOMPARE(QPoint(resolution->x, resolution->y), chosen);
    }

    // Only a plain Return or Enter prints (Enter of the keypad too); with Ctrl, Alt, Shift or
    // Meta held it does nothing, in the list as in the copies.
    void returnPrintsOnlyWithoutModifiers_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::Key>("key");
        // Carried as an int and turned back into Qt::KeyboardModifiers when the key is pressed.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("prints");
        for (const char *focus : {"printers", "copies"}) {
            QTest::addRow("Ctrl+Return in the %s", focus) << focus << Qt::Key_Return << int(Qt::ControlModifier) << false;
            QTest::addRow("Alt+Return in the %s", focus) << focus << Qt::Key_Return << int(Qt::AltModifier) << false;
            QTest::addRow("Shift+Return in the %s", focus) << focus << Qt::Key_Return << int(Qt::ShiftModifier) << false;
            QTest::addRow("Meta+Return in the %s", focus) << focus << Qt::Key_Return << int(Qt::MetaModifier) << false;
            QTest::addRow("Ctrl+Enter of the keypad in the %s", focus)
                << focus << Qt::Key_Enter << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
            QTest::addRow("Alt+Enter of the keypad in the %s", focus)
                << focus << Qt::Key_Enter << int(Qt::AltModifier | Qt::KeypadModifier) << false;
            // Qt sets KeypadModifier on the keys of the keypad, so by itself it does not make
            // Enter a modified key; this is the one row for each focus that prints.
            QTest::addRow("Enter of the keypad in the %s", focus) << focus << Qt::Key_Enter << int(Qt::KeypadModifier) << true;
        }
    }

    void returnPrintsOnlyWithoutModifiers()
    {
        QFETCH(QString, focus);
        QFETCH(Qt::Key, key);
        QFETCH(int, modifiers);
        QFETCH(bool, prints);
        showListing({printer("alpha"), printer("beta")}, "alpha");
        QWidget *target = control(focus);
        QVERIFY(target);
        while (QApplication::focusWidget() != target && !QTest::currentTestFailed())
            press(Qt::Key_Tab);
        // Made after the walk with Tab, so only the key under test is counted.
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        press(key, Qt::KeyboardModifiers(modifiers));
        if (prints) {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.front().front().toInt(), int(QDialog::Accepted));
            return;
        }
        QVERIFY(finished.isEmpty());
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->printer(), QByteArray("alpha"));
    }

    // The details asked for the printer chosen first come after another was chosen: they are
    // not shown for the one chosen now, which waits for its own.
    void lateDetailsOfAnotherPrinterAreNotShown_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("takesJobs");
        QTest::newRow("its properties") << false << true;
        // alpha refusing jobs must not disable Print while beta is chosen.
        QTest::newRow("its properties and that it takes no jobs") << false << false;
        QTest::newRow("that they cannot be had") << true << true;
    }

    void lateDetailsOfAnotherPrinterAreNotShown()
    {
        QFETCH(bool, failed);
        QFETCH(bool, takesJobs);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        // Set up before showPrinters(), which itself announces alpha; Down then announces beta,
        // which makes the two signals counted below.
        QSignalSpy asked(m_dialog.get(), &PrintDialog::printerChosen);
        m_dialog->showPrinters({printer("alpha"), printer("beta")}, "alpha");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_dialog->printerList()));
        press(Qt::Key_Down);
        QCOMPARE(m_dialog->printer(), QByteArray("beta"));
        QCOMPARE(asked.size(), 2);
        // Taken while beta waits for its details; alpha's late answer, good or failed, must leave
        // both texts as they are.
        const QString waiting = m_dialog->statusLine()->text();
        const QString betaEntry = m_dialog->printerList()->currentText();

        PrinterDetails alpha = twoPapersTwoResolutions();
        alpha.state = PrinterState{PrinterState::Activity::Idle, takesJobs, "Out of paper", {}};
        if (failed)
            m_dialog->failDetails("alpha", QStringLiteral("The printer alpha cannot be asked for its details: gone"));
        else
            m_dialog->showDetails("alpha", alpha, {"iso_a4_210x297mm", print::Dots{600, 600}});
        QCOMPARE(m_dialog->statusLine()->text(), waiting);
        QCOMPARE(m_dialog->paperList()->count(), 0);
        QCOMPARE(m_dialog->resolutionList()->count(), 0);
        QVERIFY(!m_dialog->paperList()->isEnabled());
        QCOMPARE(m_dialog->printerList()->currentText(), betaEntry);
        QVERIFY(m_dialog->stateLine()->isHidden());
        // beta was listed as taking jobs, and that is enough: Print does not wait for the details.
        QVERIFY(m_dialog->printButton()->isEnabled());

        // Its own come and are shown.
        PrinterDetails beta;
        beta.papers = {{"iso_a5_148x210mm", 14800, 21000, 635, 635, 635, 635, {}}};
        // Shows that the dialog was still waiting for beta: the one paper can only come from this
        // call, since the list was empty before.
        m_dialog->showDetails("beta", beta, {});
        QCOMPARE(m_dialog->paperList()->count(), 1);
        QVERIFY(m_dialog->paperList()->isEnabled());
    }
};

// Makes the QApplication that widgets need and runs the private slots one by one, with init() and
// cleanup() around each. The .moc file has to be included because the Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(PrintDialogTest)
#include "PrintDialogTest.moc"
