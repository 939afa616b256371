/*
 * Shows one posted bill read-only: its trades in a grid, its sums and charges in boxes beneath.
 * The constructor only builds the widgets; the first show event runs load, which takes the client,
 * exchange, bill date and bill number from the window's members, so these must be set before the
 * window is shown. load fills the heading boxes and calls ShowClientBill, which fetches the whole
 * bill through the billing function of the same name and spreads it over the widgets. Nothing is
 * computed here beyond formatting, as the net figures come from the ClientBill.
 */
#include "billing/client_bill_window.h"

#include "billing/client_bill.h"
#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "platform/session.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Read-only instead of disabled, so the text can still be selected and copied.
QLineEdit* shownBox(QWidget* parent, const QString& name) {
    QLineEdit* box = textBox(parent, name);
    box->setReadOnly(true);
    return box;
}

QString amount(const Decimal& d) { return d.toText(2); }

}  // namespace

clfinled_MTMEXP::clfinled_MTMEXP(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("clfinled_MTMEXP");
    setWindowTitle("Client MTM/Difference Bill");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Text1 = shownBox(this, "Text1");
    Text2 = shownBox(this, "Text2");
    Text12 = shownBox(this, "Text12");
    Text3 = shownBox(this, "Text3");
    Text4 = shownBox(this, "Text4");
    head->addWidget(new QLabel("Client", this), 0, 0);
    head->addWidget(Text1, 0, 1);
    head->addWidget(Text2, 0, 2);
    head->addWidget(new QLabel("Exchange", this), 0, 3);
    head->addWidget(Text12, 0, 4);
    head->addWidget(new QLabel("Bill No", this), 1, 0);
    head->addWidget(Text3, 1, 1);
    head->addWidget(new QLabel("Bill Date", this), 1, 3);
    head->addWidget(Text4, 1, 4);
    layout->addLayout(head);

    // Column 0 is the fixed column without data; the 26 texts of a bill line fill columns 1 to 26.
    Grid1 = new QTableWidget(0, 27, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setWordWrap(true);
    Grid1->verticalHeader()->hide();
    // The empty first heading shifts the others by one, so "Contract" stands over column 1.
    QStringList headings{QString()};
    headings << billing::ClientBillHeadings();
    Grid1->setHorizontalHeaderLabels(headings);
    Grid1->horizontalHeader()->setMinimumHeight(twips(600));
    Grid1->setColumnWidth(0, twips(300));
    Grid1->setColumnWidth(1, twips(2700));
    Grid1->setColumnWidth(6, twips(1400));
    Grid1->setColumnWidth(8, twips(1200));
    Grid1->setColumnWidth(9, twips(1200));
    // These numbers count the fixed column too, so 2 hides "Option Type".
    for (int column : billing::ClientBillHiddenColumns()) Grid1->setColumnHidden(column, true);
    layout->addWidget(Grid1, 1);

    auto* values = new QGridLayout;
    // The label takes its name from the box: "Text20" without its first four letters gives
    // "Label20". The lookups by name further down rely on this and must come after the boxes are
    // made.
    const auto box = [&](const QString& name, int row, int column, const QString& caption) {
        QLineEdit* b = shownBox(this, name);
        // Some captions are the settings' own narrations.
        QLabel* label = plainLabel(this, "Label" + name.mid(4), caption);
        values->addWidget(label, row, column);
        values->addWidget(b, row, column + 1);
        return b;
    };
    Text19 = box("Text19", 0, 0, "BUY TUNOVER");
    Text18 = box("Text18", 1, 0, "SALE TURNOVER");
    Text9 = box("Text9", 2, 0, "Net Value(With Brok.)");
    Text20 = box("Text20", 3, 0, "Totminbrok");
    Text21 = box("Text21", 4, 0, "Stax on totminbrok");
    Text22 = box("Text22", 5, 0, "Postage Chrg");
    Text6 = box("Text6", 0, 2, "Total Buy Value With(BF/CF)");
    Text5 = box("Text5", 1, 2, "Total Sale Value With(BF/CF)");
    Text23 = box("Text23", 2, 2, "Net Value(WithOut Brok.)");
    Text7 = box("Text7", 3, 2, "Brokerage");
    Text8 = box("Text8", 4, 2, "VAT on Brokerage");
    Text11 = box("Text11", 5, 2, "Trxn Charges");
    Text14 = box("Text14", 6, 2, "VAT On Trxn. Charges");
    Text17 = box("Text17", 7, 2, "SCA Fees");
    Text10 = box("Text10", 8, 2, "Net Amount");
    Label20 = findChild<QLabel*>("Label20");
    Label21 = findChild<QLabel*>("Label21");
    Label22 = findChild<QLabel*>("Label22");
    // Kept for the net amount, never shown.
    Text13 = shownBox(this, "Text13");
    Text15 = shownBox(this, "Text15");
    Text16 = shownBox(this, "Text16");
    // These boxes are in no layout; left visible, they would lie over the dialog's top left
    // corner.
    for (QLineEdit* hidden : {Text13, Text15, Text16}) hidden->hide();
    layout->addLayout(values);

    Command1 = pictureButton(this, "Command1", QStyle::SP_DialogCloseButton, "Close");
    layout->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 640);
}

// A window can be shown again after being hidden, so loaded_ limits the reading to the first time.
// It is set before load runs, so a failed load is not tried again on the next show.
void clfinled_MTMEXP::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    RunShowingDbError(s_, [this] { load(); });
}

void clfinled_MTMEXP::load() {
    setWindowTitle(billing::ClientBillCaption(V_billno));
    Text1->setText(v_client);
    Text2->setText(GetPartyName(s_, v_client));
    Text3->setText(V_billno);
    Text4->setText(v_BillDate);
    Text12->setText(V_Exch);
    // Exchange, date and client are read back from the boxes, which must therefore be filled
    // first.
    ShowClientBill(Text12->text(), Text4->text(), V_billno, Text1->text());
}

void clfinled_MTMEXP::ShowClientBill(const QString& exchange, const QString& billDate, const QString& billNo,
                                     const QString& client) {
    // The bill is read completely before the grid or a sum box changes, so an error here leaves
    // them as they were.
    const billing::ClientBill bill = billing::ShowClientBill(s_, exchange, billDate, billNo, client);
    Grid1->setRowCount(static_cast<int>(bill.lines.size()));
    for (int row = 0; row < Grid1->rowCount(); ++row) {
        const QStringList& line = bill.lines[static_cast<size_t>(row)];
        for (int column = 0; column < line.size(); ++column) setCell(Grid1, row, column + 1, line[column]);
    }
    // An empty narration hides the labels and boxes only; the amounts are still filled in and
    // still count in the net amount.
    const bool minBrok = !bill.totNarr.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{Label20, Label21, Text20, Text21}) w->setVisible(minBrok);
    if (minBrok) {
        Label20->setText(bill.totNarr);
        Label21->setText("STAX on " + bill.totNarr);
    }
    const bool postage = !bill.postNarr.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{Label22, Text22}) w->setVisible(postage);
    if (postage) Label22->setText(bill.postNarr);

    Text6->setText(amount(bill.totalBuy));
    Text5->setText(amount(bill.totalSale));
    Text7->setText(amount(bill.brok));
    Text8->setText(amount(bill.stax));
    // Brokerage is already inside both totals: a purchase of 1000 and a sale of 1200, each with 10
    // brokerage, give 1010 and 1190, so 180 here.
    Text9->setText(amount(bill.netValue()));
    Text23->setText(amount(bill.grossAmt));
    Text11->setText(amount(bill.nsetax));
    Text14->setText(amount(bill.staxTurn));
    Text17->setText(amount(bill.tax1));
    Text19->setText(amount(bill.buyTurn));
    Text18->setText(amount(bill.saleTurn));
    Text20->setText(amount(bill.totMinBrok));
    Text21->setText(amount(bill.staxTotMinBrok));
    Text22->setText(amount(bill.postChrg));
    // These three charges reduce the net amount although their boxes are hidden, so the visible
    // figures alone need not add up to it.
    Text13->setText(amount(bill.stamp));
    Text15->setText(amount(bill.staxStamp));
    Text16->setText(amount(bill.staxTax1));
    // Worked out from the bill's own decimals, not from the box texts: a gross of 200 with 20
    // brokerage and 5 of other charges gives 175.00. Without a bill row the charges are zero and
    // the net value is shown.
    Text10->setText(amount(bill.netAmount()));
}

}  // namespace tarvex
