#pragma once

#include "print/core/PrintError.h"
#include "print/core/PrintOptions.h"
#include "print/core/PrinterDetails.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace print {

// The print dialog: the printer, the number of copies and the printer's properties (paper size
// and resolution). It opens empty and is filled as the scheduler's answers come in; until then
// it says what it is waiting for, and Cancel always works. It offers no page range, selection,
// page set or printing to a file: every sheet is a document of one page. It takes the keyboard
// when it is shown; Return confirms it from every control ("Print" is its default button
// throughout) while Print is enabled, Escape cancels it. Print is enabled once the printers
// are listed, and not while the printer chosen does not accept jobs.
class PrintDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit PrintDialog(QWidget *parent = nullptr);
    ~PrintDialog() override;

    void setCopies(int copies);
    int copies() const;

    // The printers the scheduler listed, each with its description, location and state,
    // `preselected` chosen; Print can be confirmed from now on where the printer accepts jobs.
    void showPrinters(const std::vector<Destination> &printers, const QByteArray &preselected);
    // One more printer (found on the network), listed after the others; the choice stays.
    void addPrinter(const Destination &printer);
    // The printer list cannot be had: the dialog closes, and failure() says why.
    void failPrinters(const Failure &failure);
    const std::optional<Failure> &failure() const { return m_failure; }

    // The properties of `printer`, starting from `choice`; ignored unless it is still chosen.
    // A state among the details replaces the one the printer was listed with.
    void showDetails(const QByteArray &printer, const PrinterDetails &details,
                     const PropertyChoice &choice);
    void failDetails(const QByteArray &printer, const QString &message);

    QByteArray printer() const;
    QByteArray paper() const;
    std::optional<Dots> resolution() const;

    // Controls, for keyboard tests and screen readers.
    QComboBox *printerList() const { return m_printers; }
    QLabel *statusLine() const { return m_status; }
    // What the chosen printer's state means for printing; hidden when it prints as usual.
    QLabel *stateLine() const { return m_state; }
    QSpinBox *copiesBox() const { return m_copies; }
    QComboBox *paperList() const { return m_paper; }
    QComboBox *resolutionList() const { return m_resolution; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // Another printer was chosen; its details are wanted.
    void printerChosen(const QByteArray &printer);

private:
    void clearProperties(const QString &status);
    // Sizes the list and the state line for every listed printer's entry and state line.
    void fitEntries();
    // Shows the chosen printer's state and whether it can be printed on.
    void showPrinterState();
    const Destination *chosenDestination() const;

    std::vector<Destination> m_destinations;
    QComboBox *m_printers;
    QLabel *m_state;
    QLabel *m_status;
    QSpinBox *m_copies;
    QGroupBox *m_properties;
    QComboBox *m_paper;
    QComboBox *m_resolution;
    QPushButton *m_print;
    QPushButton *m_cancel;
    std::optional<Failure> m_failure;
};

} // namespace print
