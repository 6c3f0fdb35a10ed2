#pragma once

#include "PrintChoices.h"
#include "PrinterDetails.h"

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
// page set or printing to a file: every sheet is a document of one page. Return confirms it
// ("Print" is its default button), Escape cancels it.
class PrintDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit PrintDialog(QWidget *parent = nullptr);
    ~PrintDialog() override;

    void setCopies(int copies);
    int copies() const;

    // The printers the scheduler listed, `preselected` chosen; Print can be confirmed from now on.
    void showPrinters(const std::vector<Destination> &printers, const QByteArray &preselected);
    // The printer list cannot be had: the dialog closes, and failure() says why.
    void failPrinters(const QString &message);
    const QString &failure() const { return m_failure; }

    // The properties of `printer`, starting from `choice`; ignored unless it is still chosen.
    void showDetails(const QByteArray &printer, const PrinterDetails &details,
                     const PropertyChoice &choice);
    void failDetails(const QByteArray &printer, const QString &message);

    QByteArray printer() const;
    QByteArray paper() const;
    std::optional<Dots> resolution() const;

    // Controls, for keyboard tests and screen readers.
    QComboBox *printerList() const { return m_printers; }
    QLabel *statusLine() const { return m_status; }
    QSpinBox *copiesBox() const { return m_copies; }
    QComboBox *paperList() const { return m_paper; }
    QComboBox *resolutionList() const { return m_resolution; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    // Another printer was chosen; its details are wanted.
    void printerChosen(const QByteArray &printer);

private:
    void clearProperties(const QString &status);

    QComboBox *m_printers;
    QLabel *m_status;
    QSpinBox *m_copies;
    QGroupBox *m_properties;
    QComboBox *m_paper;
    QComboBox *m_resolution;
    QPushButton *m_print;
    QPushButton *m_cancel;
    QString m_failure;
};

} // namespace print
