#include "masters/client_bank_window.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "masters/client_bank.h"
#include "masters/client_save.h"
#include "masters/client_tables.h"
#include "masters/clienthelp_window.h"
#include "platform/session.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

constexpr int kBlankLines = 3;

struct BankGridColumn {
    const char* heading;
    QString BankDetail::*member;
    int twips;
};
const BankGridColumn kBankGridColumns[] = {
    {"Bank A/c No", &BankDetail::accountNo, 1800}, {"Bank Name", &BankDetail::bankName, 2600},
    {"Address 1", &BankDetail::address1, 1800},    {"Address 2", &BankDetail::address2, 1800},
    {"Address 3", &BankDetail::address3, 1800},    {"MICR No", &BankDetail::micr, 1300},
    {"IFSC", &BankDetail::ifsc, 1400},             {"A/c Type", &BankDetail::accountType, 1000},
};

}  // namespace

QTableWidget* bankDetailGrid(QWidget* parent, const QString& name) {
    auto* grid = new QTableWidget(0, int(std::size(kBankGridColumns)), parent);
    grid->setObjectName(name);
    QStringList headings;
    for (const BankGridColumn& c : kBankGridColumns) headings << c.heading;
    grid->setHorizontalHeaderLabels(headings);
    for (int i = 0; i < int(std::size(kBankGridColumns)); ++i) grid->setColumnWidth(i, twips(kBankGridColumns[i].twips));
    showBankDetails(grid, {});
    return grid;
}

void showBankDetails(QTableWidget* grid, const std::vector<BankDetail>& rows) {
    grid->clearContents();
    grid->setRowCount(int(rows.size()) + kBlankLines);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < int(std::size(kBankGridColumns)); ++c)
            grid->setItem(r, c, new QTableWidgetItem(r < int(rows.size()) ? rows[r].*kBankGridColumns[c].member : QString()));
}

std::vector<BankDetail> typedBankDetails(const QTableWidget* grid) {
    std::vector<BankDetail> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        BankDetail b;
        for (int c = 0; c < int(std::size(kBankGridColumns)); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            b.*kBankGridColumns[c].member = item ? item->text().trimmed() : QString();
        }
        rows.push_back(b);
    }
    return FilledBankDetails(rows);
}

bankacdetail::bankacdetail(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("bankacdetail");
    setWindowTitle("Bank Account Detail");
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu =
        addOptionsMenu(this, layout, {{"Save", Qt::Key_F9}, {"Refresh", Qt::Key_F2}, {"Exit", {}}});

    auto* top = new QHBoxLayout;
    Text1 = textBox(this, "Text1", 10);
    TypeUpperCase(Text1);
    auto* Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView, "Client Help");
    Label2 = plainLabel(this, "Label2");
    top->addWidget(new QLabel("A/c Code", this));
    top->addWidget(Text1);
    top->addWidget(Command1);
    top->addWidget(Label2, 1);
    layout->addLayout(top);
    Grid1 = bankDetailGrid(this, "Grid1");
    layout->addWidget(Grid1, 1);

    auto* Command2 = captionButton(this, "Command2", "Save(F9)");
    auto* Command3 = captionButton(this, "Command3", "Refresh(F2)");
    auto* Command4 = captionButton(this, "Command4", "Exit(Esc)");
    addButtonRow(layout, {Command2, Command3, Command4});

    connect(Text1, &QLineEdit::editingFinished, this, &bankacdetail::ShowAccount);
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (const std::optional<ClientChoice> c = PickClient(s_, this)) {
            Text1->setText(c->v_client);
            ShowAccount();
        }
    });
    connect(Command2, &QPushButton::clicked, this, &bankacdetail::Save);
    connect(menu.actions[0], &QAction::triggered, this, &bankacdetail::Save);
    connect(Command3, &QPushButton::clicked, this, &bankacdetail::Refresh);
    connect(menu.actions[1], &QAction::triggered, this, &bankacdetail::Refresh);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[2], &QAction::triggered, this, &QDialog::reject);
    resize(twips(14500), twips(6000));
}

void bankacdetail::ShowAccount() {
    const QString code = Text1->text().trimmed().toUpper();
    if (code.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        if (!AnyAccountExists(s_, code)) {
            s_.ui().message("Account Code " + code + " does not exist!", "Validate", MsgIcon::Information);
            return;
        }
        Label2->setText(PartyExists(s_, code) ? GetPartyName(s_, code)
                                              : s_.con3.scalarText("SELECT PAR_NAME FROM " +
                                                                       s_.table("PARTYMST_PENDING") +
                                                                       " WHERE PAR_CODE = $1::text LIMIT 1",
                                                                   {code}));
        showBankDetails(Grid1, ReadBankDetails(s_, code));
    });
}

void bankacdetail::Save() {
    const QString code = Text1->text().trimmed();
    if (code.isEmpty()) return;
    ClientRefusal refusal;
    if (!RunShowingDbError(s_, [&] { refusal = SaveAccountBankDetails(s_, code, typedBankDetails(Grid1)); })) return;
    if (refusal) {
        s_.ui().message(*refusal, "Validate", MsgIcon::Information);
        return;
    }
    s_.ui().message("Bank Details Saved Successfully", "Message", MsgIcon::Information);
    Refresh();
}

void bankacdetail::Refresh() {
    Text1->clear();
    Label2->clear();
    showBankDetails(Grid1, {});
    Text1->setFocus(Qt::OtherFocusReason);
}

}  // namespace tarvex
