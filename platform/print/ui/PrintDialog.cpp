#include "print/ui/PrintDialog.h"

#include "print/core/Destinations.h"
#include "print/core/Papers.h"
#include "print/core/PrintLimits.h"
#include "print/core/PrinterStateText.h"
#include "print/core/Resolution.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace print {
namespace {

QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString(text).remove(u'&').remove(u':'));
    return label;
}

} // namespace

PrintDialog::PrintDialog(QWidget *parent)
    : QDialog(parent)
    , m_printers(new QComboBox)
    , m_state(new QLabel)
    , m_status(new QLabel)
    , m_copies(new QSpinBox)
    , m_properties(new QGroupBox(QStringLiteral("Properties")))
    , m_paper(new QComboBox)
    , m_resolution(new QComboBox)
{
    setWindowTitle(QStringLiteral("Print"));
    setObjectName(QStringLiteral("printDialog"));
    m_printers->setObjectName(QStringLiteral("printers"));
    m_state->setObjectName(QStringLiteral("printerState"));
    m_state->hide();
    m_status->setObjectName(QStringLiteral("status"));
    m_copies->setObjectName(QStringLiteral("copies"));
    m_paper->setObjectName(QStringLiteral("paper"));
    m_resolution->setObjectName(QStringLiteral("resolution"));
    m_copies->setRange(kMinCopies, kMaxCopies);
    m_printers->setMinimumContentsLength(24);
    m_printers->setSizeAdjustPolicy(QComboBox::AdjustToContents); // its size hint: fitEntries
    m_properties->setAccessibleName(m_properties->title());

    auto *top = new QFormLayout;
    top->addRow(buddyLabel(QStringLiteral("&Printer:"), m_printers), m_printers);
    // In a room of its own that stays when the line is hidden (fitEntries), so that the dialog
    // keeps its size.
    auto *stateRoom = new QWidget;
    (new QVBoxLayout(stateRoom))->addWidget(m_state);
    stateRoom->layout()->setContentsMargins({});
    top->addRow(QString(), stateRoom);
    top->addRow(QString(), m_status);
    top->addRow(buddyLabel(QStringLiteral("&Copies:"), m_copies), m_copies);
    auto *properties = new QFormLayout(m_properties);
    properties->addRow(buddyLabel(QStringLiteral("Paper &size:"), m_paper), m_paper);
    properties->addRow(buddyLabel(QStringLiteral("&Resolution:"), m_resolution), m_resolution);

    auto *buttons = new QDialogButtonBox;
    m_print = buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_print->setAccessibleName(m_print->text());
    m_cancel->setAccessibleName(m_cancel->text().remove(u'&'));
    // Return means Print wherever the focus is (keyPressEvent): no button becomes the default
    // by taking the focus, and none stops being it by losing the focus.
    m_print->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_print->setDefault(true);
    m_print->setEnabled(false); // until there is a printer to print on
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_properties);
    layout->addWidget(buttons);

    connect(m_printers, &QComboBox::currentIndexChanged, this, [this] {
        showPrinterState();
        clearProperties(QStringLiteral("Asking the printer for its properties\u2026"));
        if (!printer().isEmpty())
            emit printerChosen(printer());
    });

    clearProperties(QStringLiteral("Looking for printers\u2026"));
    m_printers->setFocus();
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Where no window manager hands the keyboard to a new window, the dialog takes it itself,
    // once it is on the screen.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        if (!focusWidget() || focusWidget() == this)
            m_printers->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void PrintDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter reach the dialog from every control (the lists and the spin box pass
    // them on, and neither button takes them): they mean Print whenever Print is enabled.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // With a modifier held they mean nothing (QDialog would take Enter of the keypad with Ctrl
    // or Alt for its default button).
    if ((event->modifiers() | Qt::KeypadModifier) != Qt::KeypadModifier) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_print->isEnabled())
        m_print->click();
}

void PrintDialog::fitEntries()
{
    // The list is as wide as its widest entry and the state line as the widest of the listed
    // printers', so that the chosen one reads whole and choosing another never resizes the
    // dialog; neither takes more than three quarters of the screen, and a dialog widened past
    // the screen's edge is moved back onto it.
    const QRect area = screen()->availableGeometry();
    const int widest = area.width() * 3 / 4;
    int stateWidth = 0;
    for (const Destination &destination : m_destinations)
        stateWidth = std::max(stateWidth, m_state->fontMetrics().horizontalAdvance(printerStateLine(destination.state)));
    m_printers->setMinimumWidth(std::min(m_printers->sizeHint().width(), widest));
    m_state->parentWidget()->setMinimumSize(std::min(stateWidth, widest), m_state->fontMetrics().height());
    layout()->activate();
    if (isVisible() && frameGeometry().right() > area.right())
        move(std::max(area.left(), x() - (frameGeometry().right() - area.right())), y());
}

const Destination *PrintDialog::chosenDestination() const
{
    const QByteArray chosen = printer();
    const auto found = std::find_if(m_destinations.begin(), m_destinations.end(),
                                    [&](const Destination &d) { return d.name == chosen; });
    return found != m_destinations.end() ? &*found : nullptr;
}

void PrintDialog::showPrinterState()
{
    const Destination *chosen = chosenDestination();
    const QString line = chosen ? printerStateLine(chosen->state) : QString();
    m_state->setText(line);
    m_state->setAccessibleName(line);
    m_state->setVisible(!line.isEmpty());
    m_print->setEnabled(chosen && chosen->state.acceptingJobs);
}

void PrintDialog::clearProperties(const QString &status)
{
    m_paper->clear();
    m_resolution->clear();
    m_properties->setEnabled(false);
    m_status->setText(status);
    m_status->setAccessibleName(status);
}

void PrintDialog::setCopies(int copies)
{
    m_copies->setValue(copies);
}

int PrintDialog::copies() const
{
    return m_copies->value();
}

void PrintDialog::showPrinters(const std::vector<Destination> &printers, const QByteArray &preselected)
{
    const QSignalBlocker quiet(m_printers);
    m_destinations = printers;
    m_printers->clear();
    for (const Destination &destination : printers)
        m_printers->addItem(printerLabel(destination), destination.name);
    m_printers->setCurrentIndex(std::max(0, m_printers->findData(preselected)));
    fitEntries();
    showPrinterState();
    clearProperties(QStringLiteral("Asking the printer for its properties\u2026"));
    emit printerChosen(printer());
}

void PrintDialog::addPrinter(const Destination &printer)
{
    m_destinations.push_back(printer);
    m_printers->addItem(printerLabel(printer), printer.name);
    fitEntries();
}

void PrintDialog::failPrinters(const Failure &failure)
{
    m_failure = failure;
    reject();
}

void PrintDialog::showDetails(const QByteArray &chosen, const PrinterDetails &details,
                              const PropertyChoice &choice)
{
    if (chosen != printer())
        return;
    if (details.state) {
        // Newer than the list's: the entry and what it means for printing follow it.
        for (Destination &destination : m_destinations) {
            if (destination.name == chosen) {
                destination.state = *details.state;
                m_printers->setItemText(m_printers->currentIndex(), printerLabel(destination));
            }
        }
        fitEntries();
        showPrinterState();
    }
    clearProperties(QString());
    const QLocale locale;
    for (const Paper &paper : details.papers)
        m_paper->addItem(paperLabel(paper, locale), paper.name);
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(choice.paper)));
    std::vector<Dots> resolutions = details.resolutions;
    // A saved resolution the printer does not list is offered too, as it was saved.
    if (choice.resolution
        && std::find(resolutions.begin(), resolutions.end(), *choice.resolution) == resolutions.end())
        resolutions.push_back(*choice.resolution);
    for (const Dots &dots : resolutions) {
        m_resolution->addItem(resolutionLabel(dots), QVariant::fromValue(QPoint(dots.x, dots.y)));
        if (choice.resolution && dots == *choice.resolution)
            m_resolution->setCurrentIndex(m_resolution->count() - 1);
    }
    m_properties->setEnabled(true);
}

void PrintDialog::failDetails(const QByteArray &chosen, const QString &message)
{
    if (chosen == printer())
        clearProperties(message + u'.');
}

QByteArray PrintDialog::printer() const
{
    return m_printers->currentData().toByteArray();
}

QByteArray PrintDialog::paper() const
{
    return m_paper->currentData().toByteArray();
}

std::optional<Dots> PrintDialog::resolution() const
{
    if (m_resolution->currentIndex() < 0)
        return std::nullopt;
    const QPoint dots = m_resolution->currentData().toPoint();
    return Dots{dots.x(), dots.y()};
}

} // namespace print
