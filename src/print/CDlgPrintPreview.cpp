/*
 * Builds the preview dialog and turns the user's choices into changes of the page view's print
 * choice. The view holds that choice: the controls write to it through Choice(), or through the
 * view's Select methods for frames, and a new layout shows the result. A layout puts the view back
 * on its first page, so the page number is written after it. Edits of the header and footer only
 * repaint. The dialog works on the caller's printer by reference, so a printer or page setup
 * chosen here outlasts it.
 */
#include "print/CDlgPrintPreview.h"

#include "print/PrintView.h"
#include "series/DicomSeries.h"
#include "ui/MCEditDisabled.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPushButton* Button(const QString& text, const char* id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    return button;
}

} // namespace

// Gives the controls their starting values before it connects them, so no handler runs while a
// widget it reads is still null. The printer has to outlive the dialog, as both the dialog and its
// view keep a reference to it.
CDlgPrintPreview::CDlgPrintPreview(CDicomSeries* series, const PrintChoice& choice, QPrinter& printer,
                                   const PrinterSource& printers, MCAppServices* services, QWidget* parent)
    : QDialog(parent), m_Printer(printer), m_Printers(printers), m_pServices(services)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    setObjectName(QStringLiteral("dlg1039"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* navigation = new QHBoxLayout;
    QPushButton* first = Button(QStringLiteral("First"), "id8032", this);
    QPushButton* previous = Button(QStringLiteral("Previous"), "id8035", this);
    m_pPage = new MCEditDisabled(this);
    m_pPage->setObjectName(QStringLiteral("id7035"));
    m_pPage->setAlignment(Qt::AlignCenter);
    QPushButton* next = Button(QStringLiteral("Next"), "id8033", this);
    QPushButton* last = Button(QStringLiteral("Last"), "id8034", this);
    // The element type is spelled out because the pointers are of different classes and no common
    // type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{first, previous, m_pPage, next, last})
        navigation->addWidget(w);
    left->addLayout(navigation);
    m_pPrintView = new CPrintView(series, choice, printer, this);
    m_pPrintView->setObjectName(QStringLiteral("id2017"));
    m_pPrintView->setMinimumSize(400, 560);
    left->addWidget(m_pPrintView, 1);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* printerLayout = new QVBoxLayout(printerBox);
    m_pPrinterCombo = new QComboBox(printerBox);
    m_pPrinterCombo->setObjectName(QStringLiteral("id5008"));
    for (int i = 0; i < m_Printers.GetPrinterCount(); ++i)
        m_pPrinterCombo->addItem(m_Printers.GetPrinterName(i));
    // A printer that is not in the list gives -1, which leaves the box with nothing selected. The
    // entries follow the order of m_Printers, so a position in the box is also the index that
    // SelectPrinter takes.
    m_pPrinterCombo->setCurrentIndex(m_pPrinterCombo->findText(m_Printer.printerName()));
    QPushButton* properties = Button(QStringLiteral("Properties..."), "id8049", printerBox);
    QPushButton* print = Button(QStringLiteral("Print"), "id8050", printerBox);
    printerLayout->addWidget(m_pPrinterCombo);
    printerLayout->addWidget(properties);
    printerLayout->addWidget(print);
    right->addWidget(printerBox);

    auto* contentBox = new QGroupBox(QStringLiteral("Content"), this);
    auto* content = new QGridLayout(contentBox);
    m_pPrintTags = new QCheckBox(QStringLiteral("Print file's header"), contentBox);
    m_pPrintTags->setObjectName(QStringLiteral("id6525"));
    m_pPrintImages = new QCheckBox(QStringLiteral("Print images"), contentBox);
    m_pPrintImages->setObjectName(QStringLiteral("id6526"));
    m_pAll = new QRadioButton(QStringLiteral("All Images"), contentBox);
    m_pAll->setObjectName(QStringLiteral("id1539"));
    m_pCurrent = new QRadioButton(QStringLiteral("Current Image"), contentBox);
    m_pCurrent->setObjectName(QStringLiteral("id1540"));
    m_pFromTo = new QRadioButton(QStringLiteral("From"), contentBox);
    m_pFromTo->setObjectName(QStringLiteral("id1541"));
    m_pFrom = new QComboBox(contentBox);
    m_pFrom->setObjectName(QStringLiteral("id5009"));
    m_pTo = new QComboBox(contentBox);
    m_pTo->setObjectName(QStringLiteral("id5010"));
    m_pPerPage = new QComboBox(contentBox);
    m_pPerPage->setObjectName(QStringLiteral("id5011"));
    m_pPerPage->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6")});
    const int frames = series ? series->GetFrameCount() : 0;
    // Entry i - 1 carries the label i, so a position in either box is a zero-based frame index.
    for (int i = 1; i <= frames; ++i) {
        m_pFrom->addItem(QString::asprintf("%d", i));
        m_pTo->addItem(QString::asprintf("%d", i));
    }
    // Starts on the last frame; without frames the index is -1 and nothing is selected.
    m_pTo->setCurrentIndex(frames - 1);
    m_pPrintTags->setChecked(choice.printTags);
    m_pPrintImages->setChecked(choice.printImages);
    // Matches the SelectAllFrames call at the end of the constructor, which replaces whatever
    // frame range came in with choice.
    m_pAll->setChecked(true);
    content->addWidget(m_pPrintTags, 0, 0, 1, 4);
    content->addWidget(m_pPrintImages, 1, 0, 1, 4);
    content->addWidget(m_pAll, 2, 0, 1, 4);
    content->addWidget(m_pCurrent, 3, 0, 1, 4);
    content->addWidget(m_pFromTo, 4, 0);
    content->addWidget(m_pFrom, 4, 1);
    content->addWidget(new QLabel(QStringLiteral("To"), contentBox), 4, 2);
    content->addWidget(m_pTo, 4, 3);
    content->addWidget(m_pPerPage, 5, 0);
    content->addWidget(new QLabel(QStringLiteral("Image(s) per page"), contentBox), 5, 1, 1, 3);
    right->addWidget(contentBox);

    const PrintBands& bands = choice.bands;
    // Header flags take places 0 to 2 and footer flags 3 to 5, each as text, date, page number.
    // ids, m_pBandChecks and the array in OnBandsChanged keep the same order; a change in one has
    // to be made in all.
    const bool flags[6] = {bands.headerText, bands.headerDate, bands.headerPageNumber,
                           bands.footerText, bands.footerDate, bands.footerPageNumber};
    const char* ids[6] = {"id6527", "id6528", "id6529", "id6530", "id6531", "id6532"};
    const QString labels[3] = {QStringLiteral("Print Text"), QStringLiteral("Print Date"), QStringLiteral("Print Page Number")};
    for (int group = 0; group < 2; ++group) {
        auto* box = new QGroupBox(group == 0 ? QStringLiteral("Header") : QStringLiteral("Footer"), this);
        auto* bandLayout = new QVBoxLayout(box);
        // A reference to the member pointer, so that the assignment below sets m_pHeader in the
        // first round and m_pFooter in the second.
        QLineEdit*& edit = group == 0 ? m_pHeader : m_pFooter;
        edit = new QLineEdit(group == 0 ? bands.header : bands.footer, box);
        edit->setObjectName(group == 0 ? QStringLiteral("id7031") : QStringLiteral("id7032"));
        for (int k = 0; k < 3; ++k) {
            // The footer's date box, for example, has group 1 and k 1, so it is entry 4.
            QCheckBox*& check = m_pBandChecks[group * 3 + k];
            check = new QCheckBox(labels[k], box);
            check->setObjectName(QLatin1String(ids[group * 3 + k]));
            check->setChecked(flags[group * 3 + k]);
            bandLayout->addWidget(check);
            // Puts the text field right under the "Print Text" box that enables it.
            if (k == 0)
                bandLayout->addWidget(edit);
            connect(check, &QCheckBox::toggled, this, &CDlgPrintPreview::OnBandsChanged);
        }
        edit->setEnabled(flags[group * 3]);
        connect(edit, &QLineEdit::textChanged, this, &CDlgPrintPreview::OnBandsChanged);
        right->addWidget(box);
    }
    QPushButton* close = Button(QStringLiteral("Close"), "id1", this);
    // Enter in a header or footer field closes the dialog rather than starting a print.
    close->setDefault(true);
    right->addStretch(1);
    right->addWidget(close);
    layout->addLayout(right);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(first, &QPushButton::clicked, this, [this] { GoToPage(0); });
    // On the first page this asks for page -1, which SetCurrentPage ignores; Next on the last page
    // is ignored in the same way.
    connect(previous, &QPushButton::clicked, this, [this] { GoToPage(m_pPrintView->GetCurrentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { GoToPage(m_pPrintView->GetCurrentPage() + 1); });
    connect(last, &QPushButton::clicked, this, [this] { GoToPage(m_pPrintView->GetPageCount() - 1); });
    connect(print, &QPushButton::clicked, this, &CDlgPrintPreview::OnPrint);
    connect(properties, &QPushButton::clicked, this, [this] {
        // The page setup stands in for a driver's own properties dialog.
        QPageSetupDialog setup(&m_Printer, this);
        if (setup.exec() == QDialog::Accepted)
            SavePrinterConfig(m_Printer, m_pServices);
        // Runs whether the setup was accepted or not; the layout measures the printer afresh.
        Relayout();
    });
    // activated comes only from the user's own choice, so setting the index from code selects no
    // printer.
    connect(m_pPrinterCombo, &QComboBox::activated, this, [this](int index) {
        m_Printers.SelectPrinter(m_Printer, index, m_pServices);
        Relayout();
    });
    // Choice() gives access to the view's own choice, but the pages follow it only after Relayout.
    connect(m_pPrintTags, &QCheckBox::toggled, this, [this](bool on) { m_pPrintView->Choice().printTags = on; Relayout(); });
    connect(m_pPrintImages, &QCheckBox::toggled, this, [this](bool on) { m_pPrintView->Choice().printImages = on; Relayout(); });
    connect(m_pPerPage, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Maps the position in the box to its label: 0 to 1, 1 to 2 and 2 to 6. It has to change
        // together with the entries added to m_pPerPage.
        m_pPrintView->Choice().framesPerPage = index == 0 ? 1 : index == 1 ? 2 : 6;
        Relayout();
    });
    // The Select methods lay the pages out themselves, so only the page number is left to refresh.
    connect(m_pAll, &QRadioButton::clicked, this, [this] { m_pPrintView->SelectAllFrames(); ShowPageNumber(); });
    connect(m_pCurrent, &QRadioButton::clicked, this, [this] { m_pPrintView->SelectCurrentFrame(); ShowPageNumber(); });
    connect(m_pFromTo, &QRadioButton::clicked, this, &CDlgPrintPreview::OnRangeChanged);
    connect(m_pFrom, &QComboBox::activated, this, [this] {
        // Keeps the range in order by moving the other end: with To at 3, choosing From 5 moves To
        // to 5. Since setCurrentIndex emits no activated, the two handlers don't set each other
        // off.
        if (m_pTo->currentIndex() < m_pFrom->currentIndex())
            m_pTo->setCurrentIndex(m_pFrom->currentIndex());
        OnRangeChanged();
    });
    connect(m_pTo, &QComboBox::activated, this, [this] {
        if (m_pTo->currentIndex() < m_pFrom->currentIndex())
            m_pFrom->setCurrentIndex(m_pTo->currentIndex());
        OnRangeChanged();
    });
    // Comes last because it lays out the pages again, and the page number can be shown only once
    // the count is known.
    m_pPrintView->SelectAllFrames();
    ShowPageNumber();
}

// Reads the view's choice, which OnBandsChanged updates at every edit, so the result is current
// however the dialog was closed. The reference is good only as long as the view lives.
const PrintBands& CDlgPrintPreview::Bands() const
{
    return m_pPrintView->Choice().bands;
}

void CDlgPrintPreview::ShowPageNumber()
{
    // The view counts pages from 0, the user from 1.
    m_pPage->setText(QString::asprintf("%d/%d", m_pPrintView->GetCurrentPage() + 1, m_pPrintView->GetPageCount()));
}

void CDlgPrintPreview::GoToPage(int page)
{
    m_pPrintView->SetCurrentPage(page);
    // Shows the page the view is really on, which is the old one when the request was out of
    // range.
    ShowPageNumber();
}

void CDlgPrintPreview::Relayout()
{
    // Has to come before ShowPageNumber, as it changes the page count and goes back to the first
    // page.
    m_pPrintView->UpdatePageLayout();
    ShowPageNumber();
}

void CDlgPrintPreview::OnRangeChanged()
{
    m_pPrintView->SelectFrameRange(m_pFrom->currentIndex(), m_pTo->currentIndex());
    ShowPageNumber();
}

// Copies all six flags and both texts whichever control changed, so one slot serves every box and
// field. The texts are kept while their box is off; only the field is disabled.
void CDlgPrintPreview::OnBandsChanged()
{
    PrintBands& bands = m_pPrintView->Choice().bands;
    bool* flags[6] = {&bands.headerText, &bands.headerDate, &bands.headerPageNumber,
                      &bands.footerText, &bands.footerDate, &bands.footerPageNumber};
    for (int k = 0; k < 6; ++k)
        *flags[k] = m_pBandChecks[k]->isChecked();
    bands.header = m_pHeader->text();
    bands.footer = m_pFooter->text();
    m_pHeader->setEnabled(bands.headerText);
    m_pFooter->setEnabled(bands.footerText);
    // A repaint without a new layout, so the user stays on the current page while typing.
    m_pPrintView->update();
}

void CDlgPrintPreview::OnPrint()
{
    // Hands over the pages shown in the preview, so the choices made here are what is printed,
    // without a further print dialog.
    PrintSeries(m_pPrintView->Pages(), m_Printer);
    // Printing measured the printer again; the preview keeps its own layout.
    Relayout();
}
