// The print dialog on its own, filled as the print service fills it, and used by the keyboard
// alone: every key goes to the widget that has the focus at that moment.
#include "OpenWindows.h"
#include "PrintDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>
#include <set>

using print::Destination;
using print::PrintDialog;
using print::PrinterDetails;
using print::PrinterState;

namespace {

Destination printer(const char *name, PrinterState state = {})
{
    return {name, false, {}, {}, {}, std::move(state)};
}

const PrinterState kOutOfPaper{PrinterState::Activity::Idle, false, "Out of paper", {}};
const PrinterState kPaused{PrinterState::Activity::Paused, true, {}, {"paused"}};

PrinterDetails twoPapersTwoResolutions()
{
    PrinterDetails details;
    details.papers = {{"na_letter_8.5x11in", 21590, 27940, 635, 635, 635, 635, {}},
                      {"iso_a4_210x297mm", 21000, 29700, 635, 635, 635, 635, {}}};
    details.resolutions = {{300, 300}, {600, 600}};
    return details;
}

void press(Qt::Key key)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the keyboard");
    QTest::keyClick(focus, key);
}

} // namespace

class PrintDialogTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrintDialog> dialog_;

    // A dialog on the screen, with the keyboard, listing `printers` with `chosen` chosen and
    // its properties shown.
    void showListing(const std::vector<Destination> &printers, const QByteArray &chosen)
    {
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        dialog_->showPrinters(printers, chosen);
        dialog_->showDetails(chosen, twoPapersTwoResolutions(), {"iso_a4_210x297mm", print::Dots{600, 600}});
        QCOMPARE(QApplication::focusWidget(), dialog_->printerList());
    }

    std::vector<QWidget *> controls() const
    {
        return {dialog_->printerList(), dialog_->copiesBox(), dialog_->paperList(),
                dialog_->resolutionList(), dialog_->printButton(), dialog_->cancelButton()};
    }

    QWidget *control(const QString &name) const
    {
        for (QWidget *widget : controls()) {
            if (widget->objectName() == name || widget->accessibleName() == name)
                return widget;
        }
        return nullptr;
    }

private slots:
    void init() { dialog_ = std::make_unique<PrintDialog>(); }

    void cleanup()
    {
        dialog_.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    void takesTheKeyboardWhenShown()
    {
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog_->printerList()));
    }

    void printIsDisabledWhileThePrintersAreLookedUp()
    {
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        QVERIFY(!dialog_->printButton()->isEnabled());
        QVERIFY(dialog_->statusLine()->text().startsWith(QStringLiteral("Looking for printers")));
        press(Qt::Key_Return);
        QVERIFY(dialog_->isVisible());
        press(Qt::Key_Escape);
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    }

    void tabVisitsEveryControl()
    {
        showListing({printer("alpha"), printer("beta")}, "alpha");
        std::set<QWidget *> visited;
        for (std::size_t step = 0; step < controls().size(); ++step) {
            visited.insert(QApplication::focusWidget());
            press(Qt::Key_Tab);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog_->printerList()));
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
        const int printed = QDialog::Accepted;
        const int cancelled = QDialog::Rejected;
        QTest::newRow("Return in the printer list") << QStringList() << Qt::Key_Return << printed;
        QTest::newRow("Return in the copies") << QStringList{"copies"} << Qt::Key_Return << printed;
        QTest::newRow("Return in the paper") << QStringList{"paper"} << Qt::Key_Return << printed;
        QTest::newRow("Return in the resolution") << QStringList{"resolution"} << Qt::Key_Return << printed;
        QTest::newRow("Enter in the resolution") << QStringList{"resolution"} << Qt::Key_Enter << printed;
        QTest::newRow("Return on Print") << QStringList{"Print"} << Qt::Key_Return << printed;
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
        QSignalSpy finished(dialog_.get(), &QDialog::finished);
        for (QString name : path) {
            const bool back = name.startsWith(u'<');
            QWidget *target = control(back ? name.remove(0, 1) : name);
            QVERIFY2(target, qPrintable(name));
            for (int step = 0; step < 12 && QApplication::focusWidget() != target; ++step) {
                press(back ? Qt::Key_Backtab : Qt::Key_Tab);
                if (QTest::currentTestFailed())
                    return;
            }
            QCOMPARE(QApplication::focusWidget(), target);
        }
        QVERIFY(finished.isEmpty());
        press(key);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toInt(), result);
        QCOMPARE(dialog_->printer(), QByteArray("alpha"));
    }

    void aPrinterThatRefusesJobsCannotBeChosenToPrint()
    {
        showListing({printer("alpha", kOutOfPaper), printer("beta", kPaused)}, "alpha");
        QCOMPARE(dialog_->printerList()->itemText(0),
                 QString::fromUtf8("alpha \u2014 Not accepting jobs: Out of paper"));
        QVERIFY(!dialog_->printButton()->isEnabled());
        QVERIFY(dialog_->stateLine()->isVisible());
        QCOMPARE(dialog_->stateLine()->text(), QStringLiteral("Not accepting jobs: Out of paper."));
        press(Qt::Key_Return);
        QVERIFY(dialog_->isVisible());

        // A paused printer takes the jobs.
        press(Qt::Key_Down);
        QCOMPARE(dialog_->printer(), QByteArray("beta"));
        QVERIFY(dialog_->printButton()->isEnabled());
        QVERIFY(dialog_->stateLine()->text().startsWith(QStringLiteral("Paused")));

        // Its details say it stopped accepting jobs since it was listed.
        PrinterDetails details = twoPapersTwoResolutions();
        details.state = PrinterState{PrinterState::Activity::Paused, false, {}, {"paused"}};
        dialog_->showDetails("beta", details, {});
        QVERIFY(!dialog_->printButton()->isEnabled());
        QCOMPARE(dialog_->printerList()->currentText(), QString::fromUtf8("beta \u2014 Paused, Not accepting jobs"));
        press(Qt::Key_Return);
        QVERIFY(dialog_->isVisible());
        press(Qt::Key_Escape);
        QVERIFY(!dialog_->isVisible());
    }
};

QTEST_MAIN(PrintDialogTest)
#include "PrintDialogTest.moc"
