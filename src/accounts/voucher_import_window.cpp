/*
 * Lets the user pick a delimited journal file, read it into a table and post it as one unposted
 * voucher. Import checks that a date is entered, then keeps the parsed result in grid_ and mirrors
 * its accepted rows on screen. Post works from grid_, not from the table or the file, so a file
 * changed on disk counts only after another import.
 */
#include "accounts/voucher_import_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "common/text_report.h"
#include "platform/session.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

FrmVoucherImport::FrmVoucherImport(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("FrmVoucherImport");
    setWindowTitle("Voucher Import");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Text5 = textBox(this, "Text5");
    Text2 = textBox(this, "Text2");
    Text3 = textBox(this, "Text3");
    Text3->setReadOnly(true);
    Command1 = captionButton(this, "Command1", "...");
    Command2 = captionButton(this, "Command2", "&Import");
    Command4 = captionButton(this, "Command4", "&Post");
    Command3 = captionButton(this, "Command3", "&Exit");
    head->addWidget(new QLabel("Exchange", this), 0, 0);
    head->addWidget(Combo1, 0, 1);
    head->addWidget(new QLabel("Voucher Date", this), 0, 2);
    head->addWidget(Text5, 0, 3);
    head->addWidget(new QLabel("File Name", this), 1, 0);
    head->addWidget(Text2, 1, 1, 1, 3);
    head->addWidget(Command1, 1, 4);
    head->addWidget(new QLabel("Records Imported", this), 2, 0);
    head->addWidget(Text3, 2, 1);
    head->addWidget(Command2, 2, 2);
    head->addWidget(Command4, 2, 3);
    head->addWidget(Command3, 2, 4);
    layout->addLayout(head);
    Grid1 = new QTableWidget(0, 8, this);
    Grid1->setObjectName("Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setHorizontalHeaderLabels({"Client ID", "Name", "Contra ID", "Name", "Debit", "Credit", "Narration", "Date"});
    layout->addWidget(Grid1);
    connect(Command1, &QPushButton::clicked, this, [this] {
        const QString file = s_.ui().openFileName("Voucher Import", {}, "Text files (*.csv *.txt);;All files (*)");
        // A cancelled dialog returns an empty name; the path already in the box then stays.
        if (file.isEmpty()) return;
        Text2->setText(file);
        Text2->setFocus();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        // Tests only for an empty box; the text is parsed as a date when posting.
        if (Text5->text().isEmpty()) {
            s_.ui().message("Please specify the Date", "Validate", MsgIcon::Exclamation);
            Text5->setFocus();
            return;
        }
        closimport();
    });
    connect(Command4, &QPushButton::clicked, this, &FrmVoucherImport::postimport);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    Text5->installEventFilter(this);
    Text5->setText(QDate::currentDate().toString(kDateFormat));
    RunShowingDbError(s_, [this] {
        FillExchangeCombo(s_, Combo1);
        // With no matching exchange findText gives -1, which leaves the combo without a selection;
        // posting then refuses the empty text.
        Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    });
}

bool FrmVoucherImport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text5 && LeftByUser(event)) FixDateBox(s_, Text5);
    return QDialog::eventFilter(watched, event);
}

void FrmVoucherImport::closimport() {
    std::optional<Outcome<VoucherImportGrid>> read;
    // The tarvex:: prefix is needed because the member of the same name hides the free function.
    // read is filled only if the call completes, so it is dereferenced only after this test.
    if (!RunShowingDbError(s_, [&] { read.emplace(tarvex::closimport(s_, Text2->text())); })) return;
    if (read->refused()) {
        ShowRefusal(s_.ui(), read->refusal());
        return;
    }
    // Replaced only after a successful read, so grid_ and the table keep matching. The new value
    // starts with posted false, which allows posting again.
    grid_ = read->value();
    Grid1->setRowCount(0);
    Grid1->setRowCount(static_cast<int>(grid_.rows.size()));
    for (int row = 0; row < Grid1->rowCount(); ++row) {
        const ImportedVoucherLine& l = grid_.rows[static_cast<size_t>(row)];
        // Same order as the header labels; the two contra columns stay blank because a row carries
        // a single account.
        const QStringList cells{l.code, l.name, "", "", standardNumberText(l.debit), standardNumberText(l.credit),
                                l.narration, l.date};
        for (int c = 0; c < cells.size(); ++c) setCell(Grid1, row, c, cells[c]);
    }
    // Accepted rows are listed even so, but a single refusal blocks the posting of the whole grid.
    if (!grid_.refusals.isEmpty())
        s_.ui().message(QString("%1 line(s) of the file were refused:").arg(grid_.refusals.size()) +
                            ListedLines(grid_.refusals),
                        "", MsgIcon::None);
    // Counts blank and refused lines too: ten lines after the heading, one blank and two refused,
    // show 10 here above seven table rows.
    Text3->setText(QString::number(grid_.linesRead));
}

void FrmVoucherImport::postimport() {
    std::optional<Outcome<long long>> posted;
    // Text that does not match the format gives an invalid QDate, which the posting refuses.
    const QDate entryDate = QDate::fromString(Text5->text(), kDateFormat);
    // grid_ goes in by reference and is marked posted after the commit, so a second click is
    // refused.
    if (!RunShowingDbError(s_, [&] { posted.emplace(tarvex::postimport(s_, grid_, Combo1->currentText(), entryDate)); })) {
        s_.ui().message(kImportFailedMessage, "", MsgIcon::None);
        return;
    }
    if (posted->refused()) {
        ShowRefusal(s_.ui(), posted->refusal());
        return;
    }
    s_.ui().message(kImportPostedMessage, "", MsgIcon::None);
}

}  // namespace tarvex
