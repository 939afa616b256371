#include "masters/partymst_window.h"

#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "common/menu_reach.h"
#include "common/registered_window.h"
#include "masters/brhelp_window.h"
#include "masters/client_bank_window.h"
#include "masters/client_load.h"
#include "masters/client_personal_window.h"
#include "masters/client_pickers_window.h"
#include "masters/client_save.h"
#include "masters/clienthelp_window.h"
#include "masters/sub_branches_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

enum class Letters { AsTyped, Upper, Lower };

// A text box of the window and the form member it shows.
struct TextField {
    const char* name;
    const char* label;
    QString ClientForm::*member;
    int maxLength;
    Letters letters = Letters::AsTyped;
    bool date = false;  // a date box
};

// Client Detail, in the order they are laid out (the boxes with a picker beside them are placed on their own).
const TextField kNameBoxes[] = {
    {"Text2", "Name*", &ClientForm::name, kAccountNameLength},
    {"Text30", "Chq. Printing Name", &ClientForm::chequeName, 50},
};
const TextField kAddressBoxes[] = {
    {"Text3", "Address", &ClientForm::add1, 35},
    {"Text4", "", &ClientForm::add2, 35},
    {"Text5", "", &ClientForm::add3, 35},
    {"Text6", "", &ClientForm::add4, 35},
};
const TextField kPermanentAddressBoxes[] = {
    {"par_add11", "Permanent Address", &ClientForm::permAdd1, 35},
    {"par_add21", "", &ClientForm::permAdd2, 35},
    {"par_add31", "", &ClientForm::permAdd3, 35},
    {"par_add41", "", &ClientForm::permAdd4, 35},
};
const TextField kClientDetailBoxes[] = {
    {"Text13", "Pin Code", &ClientForm::pinCode, 10},
    {"Text23", "City", &ClientForm::city, 20},
    {"Text24", "State", &ClientForm::state, 20},
    {"Text25", "Country", &ClientForm::country, 20},
    {"Text7", "Phone Nos.", &ClientForm::phones, 20, Letters::Upper},
    {"Text22", "Mobile No", &ClientForm::mobile, 20},
    {"Text8", "Email", &ClientForm::email, 75, Letters::Lower},
    {"Text16", "DOB", &ClientForm::dob, 10, Letters::AsTyped, true},
    {"Text10", "Group", &ClientForm::group, 10},
    {"Text9", "L.S.T. No", &ClientForm::lst, 20, Letters::Upper},
    {"Text11", "C.S.T No", &ClientForm::cst, 20},
    {"Text21", "Record File No", &ClientForm::recordFileNo, 14},
    {"Text14", "Adjustment", &ClientForm::adjustment, 16},
    {"itaxno", "Pan No", &ClientForm::pan, 15},
    {"dpcode", "DP ID", &ClientForm::dpCode, 8},
    {"dpaccountno", "Client ID", &ClientForm::dpAccountNo, 8},
    {"Groupcd", "Group CD(MCX)", &ClientForm::groupCd, 15},
    {"Groupadmin", "Group Admin(MCX)", &ClientForm::groupAdmin, 15},
    {"Text27", "Group CD(NCDEX)", &ClientForm::groupCdNcdex, 15},
    {"Text28", "Group Admin(NCDEX)", &ClientForm::groupAdminNcdex, 15},
    {"TXTRMCODE", "RM Code", &ClientForm::rmCode, 10, Letters::Upper},
    {"Text17", "Reason", &ClientForm::reason, 50},
    {"Text19", "Dealer", &ClientForm::dealer, 10},
    {"Maramt", "Margin Amount", &ClientForm::marginAmount, 10},
    {"marper", "Margin Per", &ClientForm::marginPercent, 10},
};
// The boxes laid out beside a picker or a list.
const TextField kPickedBoxes[] = {
    {"Text1", "Client Code*", &ClientForm::code, kAccountCodeLength, Letters::Upper},
    {"Text29", "State Code", &ClientForm::stateCode, 10},
    {"Text12", "Branch Code", &ClientForm::branch, 6, Letters::Upper},
    {"Text20", "Sub Branch", &ClientForm::subBranch, 6, Letters::Upper},
    {"Text15", "", &ClientForm::mainGroup, 35},
};
const TextField kExchangeBoxes[] = {
    {"inetfo", "I-Net Opening Date", &ClientForm::internetOpenDate, 10, Letters::AsTyped, true},
    {"Text26", "StampDuty % (For Both Exch.)", &ClientForm::stampDutyPercent, 16},
};
const TextField kRegistrationBoxes[] = {
    {"Text48", "InCorporation Date", &ClientForm::incorpDate, 10, Letters::AsTyped, true},
    {"Text47", "Registration No", &ClientForm::rocRegNo, 35},
    {"Text46", "Registration Authority", &ClientForm::rocAuth, 50},
    {"Text45", "Registration Place", &ClientForm::rocPlace, 25},
    {"Text44", "Contact Person", &ClientForm::rocContPerson, 35},
    {"Text43", "Contact Person Designation", &ClientForm::rocContDesg, 35},
    {"Text42", "Contact Person Address", &ClientForm::rocContAdd, 50},
    {"Text37", "Director Name", &ClientForm::rocDrName, 60},
    {"Text38", "Director Address", &ClientForm::rocDrAdd, 60},
    {"Text39", "Director Phone No.", &ClientForm::rocDrPhone, 60},
    {"Text40", "Pan No", &ClientForm::rocDrPan, 10},
    {"Text41", "Email Id", &ClientForm::rocDrEmail, 60},
};

// A list of the window and the form member it shows. An empty first item stands for an empty value.
struct ListField {
    const char* name;
    const char* label;
    QString ClientForm::*member;
    QStringList items;
};
const QStringList kOptionalYesNo{"", "Y", "N"};
const QStringList kPartyChargePayNone{"", "C", "P", "N"};
const ListField kClientDetailLists[] = {
    {"Combo1", "Category", &ClientForm::category, {"BRANCH", "CLIENT", "SUBBROK", "TM", "PRO", "CORP", "HUF", "TRUST"}},
    {"Combo2", "Enabled Email", &ClientForm::emailEnabled, kOptionalYesNo},
    {"Combo4", "Contract Type", &ClientForm::contractType, {"", "Digital", "Normal"}},
    {"Combo11", "TOTMINBROK", &ClientForm::totMinBrok, kOptionalYesNo},
    {"Combo8", "Client Enable", &ClientForm::clientEnabled, kYesNo},
};
const ListField kExchangeLists[] = {
    {"Combo7", "STAX on TurnTax", &ClientForm::staxTurnFlag, kPartyChargePayNone},
    {"Combo13", "STAX on StampDuty", &ClientForm::staxStampFlag, kPartyChargePayNone},
    {"Combo14", "STAX on Clearing Charges", &ClientForm::staxTax1Flag, kPartyChargePayNone},
    {"Combo3", "TAX1 Applied", &ClientForm::tax1Applied, kPartyChargePayNone},
    {"Combo15", "TAX2 Applied", &ClientForm::tax2Applied, kPartyChargePayNone},
    {"Combo9", "Interest Applied", &ClientForm::interestApplied, kOptionalYesNo},
    {"Combo10", "Position Export", &ClientForm::positionExport, kOptionalYesNo},
};

struct CheckField {
    const char* name;
    const char* caption;
    QString ClientForm::*member;
};
const CheckField kActiveChecks[] = {
    {"Check4", "MCX", &ClientForm::mcxActive},     {"Check5", "NCDEX", &ClientForm::ncdexActive},
    {"Check6", "NMCE", &ClientForm::nmceActive},   {"Check7", "ICEX", &ClientForm::icexActive},
    {"Check8", "KOTAK", &ClientForm::kotakActive},
};
const CheckField kUccCheck{"Check1", "UCC Flag", &ClientForm::uccFlag};

// The items of the window's menu "&Related Options" after "Personal Detail", with the registered window each
// opens modally; an item stays disabled while its window is not part of this build. A window that is also an
// item of the main menu names that item's path: it opens only for a user whom the main menu would give it.
// (The brokerage master opens for every user of this window, its changes held to the "Brokerage Query" right;
// the account fixes save only under the administrator's password.)
struct RelatedItem {
    const char* name;
    const char* caption;
    const char* window;
    QStringList menuPath{};
};
const RelatedItem kRelatedItems[] = {
    {"m_brokslab", "Brokerage Master", "brokslab"},
    {"m_acfixes", "Account Fixes", "acfixes"},
    {"chrgmst", "Adhoc/Scheme Charge Master", "Adhocmst"},
    {"m_clntexp_ehas", "Export for E-Hastakshar", "CLNTEXP_EHAS"},
    {"m_cllist", "Client List", "ClList", {"MIS", "Client List"}},
    {"m_uccexport", "UCC Export", "UCCEXPORT"},
};

QLineEdit* makeBox(Session& s, QWidget* parent, const TextField& f) {
    if (f.date) return NewDateBox(s, parent, f.name);
    QLineEdit* box = textBox(parent, f.name, f.maxLength);
    if (f.letters == Letters::Upper) TypeUpperCase(box);
    if (f.letters == Letters::Lower) TypeLowerCase(box);
    return box;
}

QComboBox* makeList(QWidget* parent, const ListField& f) {
    auto* c = new QComboBox(parent);
    c->setObjectName(f.name);
    c->addItems(f.items);
    return c;
}

// Selects the value, adding it when an older account holds one the list does not offer.
void selectValue(QComboBox* c, const QString& value) {
    int i = c->findText(value);
    if (i < 0) {
        c->addItem(value);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// Lays out label and control pairs, so many pairs to a row.
class PairGrid {
public:
    PairGrid(QWidget* parent, int pairsPerRow) : parent_(parent), layout_(new QGridLayout(parent)), pairs_(pairsPerRow) {
        layout_->setVerticalSpacing(3);
    }
    void add(const QString& label, QWidget* control) {
        QLabel* l = plainLabel(parent_, {}, label);  // the tax captions are the exchange's stored names
        l->setBuddy(control);
        layout_->addWidget(l, n_ / pairs_, (n_ % pairs_) * 2);
        layout_->addWidget(control, n_ / pairs_, (n_ % pairs_) * 2 + 1);
        ++n_;
    }
    QGridLayout* layout() const { return layout_; }
    int nextRow() const { return (n_ + pairs_ - 1) / pairs_; }

private:
    QWidget* parent_;
    QGridLayout* layout_;
    int pairs_;
    int n_ = 0;
};

QWidget* beside(QWidget* parent, std::initializer_list<QWidget*> controls) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : controls) {
        c->setParent(w);
        h->addWidget(c, qobject_cast<QPushButton*>(c) ? 0 : 1);
    }
    return w;
}

// Typed letters become capitals; the methods take their whole word from the first letter.
QString gridValue(int row, int column, const QString& typed) {
    const QString upper = typed.toUpper();
    const bool method = (row == 1 && column == 4) || (row == 7 && column == 2);
    if (method && !upper.isEmpty()) {
        if (upper.startsWith('C')) return "CHARGE";
        if (upper.startsWith('P')) return "PAY";
        if (upper.startsWith('I')) return "IGNORE";
    }
    return upper;
}

}  // namespace

partymst::partymst(Session& s, ClientLedger& ledger, QWidget* parent)
    : QDialog(parent), s_(s), ledger_(ledger), tables_(MainClientTables()) {
    setObjectName("partymst");
    setWindowTitle("Client Master");
    build();
    connect(Text15, &QLineEdit::textChanged, this, &partymst::lockOpeningBalance);
    lockOpeningBalance();
    RunShowingDbError(s_, [this] { fillLists(); });
    Refresh();
}

void partymst::build() {
    auto* layout = new QVBoxLayout(this);
    const OptionsMenu menu = addOptionsMenu(
        this, layout,
        {{"Save", Qt::Key_F9}, {"Refresh", Qt::Key_F2}, {"Delete", QKeySequence(Qt::CTRL | Qt::Key_D)}, {"Exit", {}}});
    QMenu* related = menu.bar->addMenu("&Related Options");
    mnuperdetail = related->addAction("Personal Detail");
    mnuperdetail->setObjectName("mnuperdetail");
    for (const RelatedItem& item : kRelatedItems) {
        QAction* a = related->addAction(item.caption);
        a->setObjectName(item.name);
        a->setEnabled(windowRegistry().has(item.window));
        connect(a, &QAction::triggered, this, [this, window = QString(item.window), path = item.menuPath] {
            if (path.isEmpty())
                RunRegisteredWindow(s_, window, this);
            else
                RunShowingDbError(s_, [&] { RunWindowOfMenuPath(s_, path, window, this); });
        });
    }

    // Above the tabs.
    auto* top = new QHBoxLayout;
    Combo6 = new QComboBox(this);
    Combo6->setObjectName("Combo6");
    top->addWidget(new QLabel("Exchange", this));
    top->addWidget(Combo6);
    auto* active = new QGroupBox("Active", this);
    active->setObjectName("Frame1");
    auto* activeRow = new QHBoxLayout(active);
    activeRow->setContentsMargins(6, 2, 6, 2);
    for (const CheckField& c : kActiveChecks) {
        auto* box = new QCheckBox(c.caption, active);
        box->setObjectName(c.name);
        activeRow->addWidget(box);
    }
    top->addWidget(active);
    Check2 = new QCheckBox("New", this);
    Check2->setObjectName("Check2");
    // The log's "ADD" or "CHANGE" follows what the window found, never a click.
    Check2->setEnabled(false);
    top->addWidget(Check2);
    top->addStretch(1);
    Command2 = captionButton(this, "Command2", "Save(F9)");
    Command3 = captionButton(this, "Command3", "Refresh(F2)");
    Command4 = captionButton(this, "Command4", "Delete(Ctrl+D)");
    Command5 = captionButton(this, "Command5", "Exit(Esc)");
    for (QPushButton* b : {Command2, Command3, Command4, Command5}) top->addWidget(b);
    layout->addLayout(top);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    SSTab1->addTab(clientDetailTab(), "Client Detail");
    SSTab1->addTab(exchangeTab(), "Exchange Parameters");
    auto* bank = new QWidget(SSTab1);
    auto* bankLayout = new QVBoxLayout(bank);
    Grid2 = bankDetailGrid(bank, "Grid2");
    bankLayout->addWidget(Grid2);
    SSTab1->addTab(bank, "Bank Detail");
    SSTab1->addTab(registrationTab(), "Company Registration Details");
    layout->addWidget(SSTab1, 1);

    connect(Command2, &QPushButton::clicked, this, &partymst::Save);
    connect(menu.actions[0], &QAction::triggered, this, &partymst::Save);
    connect(Command3, &QPushButton::clicked, this, &partymst::Refresh);
    connect(menu.actions[1], &QAction::triggered, this, &partymst::Refresh);
    connect(Command4, &QPushButton::clicked, this, &partymst::Delete);
    connect(menu.actions[2], &QAction::triggered, this, &partymst::Delete);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu.actions[3], &QAction::triggered, this, &QDialog::reject);
    connect(mnuperdetail, &QAction::triggered, this, &partymst::showPersonalDetail);
    // The scheme master starts on this window's code, which it reads from its parent.
    connect(Command22, &QPushButton::clicked, this, [this] { RunRegisteredWindow(s_, "Schememst", this); });
    connect(Text1, &QLineEdit::editingFinished, this, &partymst::Text1_LostFocus);
    connect(Text12, &QLineEdit::editingFinished, this, &partymst::branchChanged);
    connect(Combo6, &QComboBox::currentTextChanged, this, &partymst::exchangeChanged);
    connect(Combo5, &QComboBox::activated, this, &partymst::subGroupChosen);
    connect(Command6, &QPushButton::clicked, this, &partymst::pickClient);
    connect(Command7, &QPushButton::clicked, this, &partymst::pickState);
    connect(Command8, &QPushButton::clicked, this, &partymst::pickBranch);
    connect(Command9, &QPushButton::clicked, this, &partymst::pickSubBranch);
    EnterAsTabFilter::installOn(this);
    refuseNulInTypedText(this);
    resize(1340, 690);
}

QWidget* partymst::clientDetailTab() {
    auto* tab = new QWidget(SSTab1);
    auto* column = new QVBoxLayout(tab);

    auto* head = new QWidget(tab);
    PairGrid names(head, 3);
    Text1 = makeBox(s_, head, kPickedBoxes[0]);
    Command6 = pictureButton(head, "Command6", QStyle::SP_FileDialogContentsView, "Client Help");
    names.add(kPickedBoxes[0].label, beside(head, {Text1, Command6}));
    for (const TextField& f : kNameBoxes) names.add(f.label, makeBox(s_, head, f));
    names.layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(head);

    // The two addresses side by side, a line under the other.
    auto* addresses = new QHBoxLayout;
    for (const auto& [name, lines] : {std::pair{"Frame2", std::begin(kAddressBoxes)},
                                      std::pair{"Frame3", std::begin(kPermanentAddressBoxes)}}) {
        auto* group = new QGroupBox(lines[0].label, tab);
        group->setObjectName(name);
        auto* stack = new QVBoxLayout(group);
        stack->setSpacing(2);
        stack->setContentsMargins(6, 2, 6, 4);
        for (int i = 0; i < 4; ++i) stack->addWidget(makeBox(s_, group, lines[i]));
        addresses->addWidget(group);
    }
    column->addLayout(addresses);

    auto* rest = new QWidget(tab);
    PairGrid grid(rest, 4);
    grid.layout()->setContentsMargins(0, 0, 0, 0);
    for (const TextField& f : kClientDetailBoxes) grid.add(f.label, makeBox(s_, rest, f));
    Text2 = head->findChild<QLineEdit*>("Text2");
    Text24 = rest->findChild<QLineEdit*>("Text24");
    Text29 = makeBox(s_, rest, kPickedBoxes[1]);
    Command7 = pictureButton(rest, "Command7", QStyle::SP_FileDialogContentsView, "State Help");
    grid.add(kPickedBoxes[1].label, beside(rest, {Text29, Command7}));
    Text12 = makeBox(s_, rest, kPickedBoxes[2]);
    Command8 = pictureButton(rest, "Command8", QStyle::SP_FileDialogContentsView, "Branch Help");
    grid.add(kPickedBoxes[2].label, beside(rest, {Text12, Command8}));
    Text20 = makeBox(s_, rest, kPickedBoxes[3]);
    Command9 = pictureButton(rest, "Command9", QStyle::SP_FileDialogContentsView, "Sub Branch Help");
    grid.add(kPickedBoxes[3].label, beside(rest, {Text20, Command9}));
    DTP1 = NewDateBox(s_, rest, "DTP1");
    DTP1->setEmptyAllowed(false);
    grid.add("A/c Open Date", DTP1);
    for (const ListField& f : kClientDetailLists) grid.add(f.label, makeList(rest, f));
    Combo5 = new QComboBox(rest);
    Combo5->setObjectName("Combo5");
    Text15 = makeBox(s_, rest, kPickedBoxes[4]);
    grid.add("A/c Group*", beside(rest, {Combo5, Text15}));
    Text18 = new QPlainTextEdit(rest);
    Text18->setObjectName("Text18");
    Text18->setMaximumHeight(48);
    Text18->setTabChangesFocus(true);
    const int row = grid.nextRow();
    auto* remarks = new QLabel("Remarks", rest);
    remarks->setBuddy(Text18);
    grid.layout()->addWidget(remarks, row, 0);
    grid.layout()->addWidget(Text18, row, 1, 1, 7);
    column->addWidget(rest);
    column->addStretch(1);
    return tab;
}

QWidget* partymst::exchangeTab() {
    auto* tab = new QWidget(SSTab1);
    auto* layout = new QHBoxLayout(tab);
    buildGrid();
    Grid1->setParent(tab);
    layout->addWidget(Grid1, 3);
    auto* side = new QWidget(tab);
    PairGrid pairs(side, 1);
    for (const TextField& f : kExchangeBoxes) pairs.add(f.label, makeBox(s_, side, f));
    auto* ucc = new QCheckBox(kUccCheck.caption, side);
    ucc->setObjectName(kUccCheck.name);
    pairs.add("", ucc);
    for (const ListField& f : kExchangeLists) pairs.add(f.label, makeList(side, f));
    Command22 = captionButton(side, "Command22", "Scheme");
    Command22->setEnabled(windowRegistry().has("Schememst"));
    pairs.add("", Command22);
    pairs.layout()->setRowStretch(pairs.nextRow(), 1);
    layout->addWidget(side, 1);
    return tab;
}

QWidget* partymst::registrationTab() {
    auto* tab = new QWidget(SSTab1);
    PairGrid grid(tab, 2);
    for (const TextField& f : kRegistrationBoxes) grid.add(f.label, makeBox(s_, tab, f));
    grid.layout()->setRowStretch(grid.nextRow(), 1);
    return tab;
}

void partymst::buildGrid() {
    Grid1 = new QTableWidget(kClientGridRows, kClientGridColumns, this);
    Grid1->setObjectName("Grid1");
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setDefaultSectionSize(22);
    Grid1->setColumnWidth(0, 12);
    Grid1->setColumnWidth(1, 300);
    Grid1->setColumnWidth(2, 120);
    Grid1->setColumnWidth(3, 300);
    Grid1->setColumnWidth(4, 120);
    auto fixed = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        Grid1->setItem(row, column, item);
    };
    for (int r = 0; r < kClientGridRows; ++r)
        for (int c = 0; c < kClientGridColumns; ++c) fixed(r, c, {});
    const QStringList headings{"Parameters", "Value ", "Parameters", "Value"};
    for (int c = 1; c < kClientGridColumns; ++c) fixed(0, c, headings[c - 1]);
    for (const ClientGridCell& cell : ClientGridCells()) {
        fixed(cell.row, cell.column - 1, cell.caption);
        auto* value = new QTableWidgetItem;
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        Grid1->setItem(cell.row, cell.column, value);
    }
    connect(Grid1, &QTableWidget::cellChanged, this, &partymst::gridCellChanged);
}

void partymst::gridCellChanged(int row, int column) {
    if (showing_) return;
    QTableWidgetItem* item = Grid1->item(row, column);
    if (!item || !(item->flags() & Qt::ItemIsEditable)) return;
    const QString value = gridValue(row, column, item->text());
    if (value == item->text()) return;
    showing_ = true;
    item->setText(value);
    showing_ = false;
}

ClientGrid partymst::readGrid() const {
    ClientGrid g;
    for (const ClientGridCell& cell : ClientGridCells()) g.*cell.value = Grid1->item(cell.row, cell.column)->text().trimmed();
    return g;
}

void partymst::showGrid(const ClientGrid& g) {
    for (const ClientGridCell& cell : ClientGridCells()) Grid1->item(cell.row, cell.column)->setText(g.*cell.value);
}

ClientForm partymst::readForm() const {
    ClientForm f;
    f.exchange = Combo6->currentText();
    for (const CheckField& c : kActiveChecks) f.*c.member = findChild<QCheckBox*>(c.name)->isChecked() ? "Y" : "N";
    f.uccFlag = findChild<QCheckBox*>(kUccCheck.name)->isChecked() ? "Y" : "N";
    auto readBoxes = [&](const auto& fields) {
        for (const TextField& t : fields) f.*t.member = findChild<QLineEdit*>(t.name)->text();
    };
    readBoxes(kNameBoxes);
    readBoxes(kAddressBoxes);
    readBoxes(kPermanentAddressBoxes);
    readBoxes(kClientDetailBoxes);
    readBoxes(kPickedBoxes);
    readBoxes(kExchangeBoxes);
    readBoxes(kRegistrationBoxes);
    auto readLists = [&](const auto& fields) {
        for (const ListField& l : fields) f.*l.member = findChild<QComboBox*>(l.name)->currentText();
    };
    readLists(kClientDetailLists);
    readLists(kExchangeLists);
    f.code = f.code.trimmed().toUpper();
    f.openDate = DTP1->date();
    f.subGroup = Combo5->currentText();
    f.remarks = Text18->toPlainText();
    f.grid = readGrid();
    f.bankDetails = typedBankDetails(Grid2);
    f.shown = shownRows_;
    return f;
}

void partymst::showForm(const ClientForm& f) {
    showing_ = true;
    shownRows_ = f.shown;
    if (!f.exchange.isEmpty() && Combo6->currentText() != f.exchange) selectValue(Combo6, f.exchange);
    for (const CheckField& c : kActiveChecks) findChild<QCheckBox*>(c.name)->setChecked(f.*c.member != "N");
    findChild<QCheckBox*>(kUccCheck.name)->setChecked(f.uccFlag == "Y");
    auto showBoxes = [&](const auto& fields) {
        for (const TextField& t : fields) findChild<QLineEdit*>(t.name)->setText(f.*t.member);
    };
    showBoxes(kNameBoxes);
    showBoxes(kAddressBoxes);
    showBoxes(kPermanentAddressBoxes);
    showBoxes(kClientDetailBoxes);
    showBoxes(kPickedBoxes);
    showBoxes(kExchangeBoxes);
    showBoxes(kRegistrationBoxes);
    auto showLists = [&](const auto& fields) {
        for (const ListField& l : fields) selectValue(findChild<QComboBox*>(l.name), f.*l.member);
    };
    showLists(kClientDetailLists);
    showLists(kExchangeLists);
    DTP1->setDate(f.openDate.isValid() ? f.openDate : QDate::currentDate());
    selectValue(Combo5, f.subGroup);
    Text18->setPlainText(f.remarks);
    showGrid(f.grid);
    showBankDetails(Grid2, f.bankDetails);
    showing_ = false;
}

void partymst::fillLists() {
    showing_ = true;
    Combo6->clear();
    Combo6->addItems(ExchangeCodes(s_));
    Combo5->clear();
    for (const SubGroup& g : SubGroupList(s_)) Combo5->addItem(g.subGroup, g.mainGroup);
    showing_ = false;
}

void partymst::Text1_LostFocus() {
    const QString code = Text1->text().trimmed().toUpper();
    if (code.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        const LoadedClient loaded = LoadClient(s_, Combo6->currentText(), code);
        tables_ = loaded.tables;
        storedGroup_ = loaded.isNew ? QString() : loaded.form.mainGroup;
        showForm(loaded.form);
        lockOpeningBalance();
        Check2->setChecked(loaded.isNew);
        shownBranch_ = loaded.form.branch;
    });
}

void partymst::exchangeChanged() {
    if (showing_) return;
    RunShowingDbError(s_, [this] {
        // The tax lists are labelled with the exchange's own names of the taxes.
        for (const auto& [combo, type] : {std::pair{"Combo3", "TAX1"}, std::pair{"Combo15", "TAX2"}}) {
            QWidget* list = findChild<QComboBox*>(combo);
            const auto labels = findChildren<QLabel*>();
            for (QLabel* l : labels)
                if (l->buddy() == list) l->setText(TaxCaption(s_, Combo6->currentText(), type));
        }
        // A new account's grid goes to every exchange as typed; an account's own settings are read again.
        if (Check2->isChecked() || Text1->text().trimmed().isEmpty()) return;
        ClientForm f = readForm();
        LoadClientSettings(s_, tables_, f);
        showForm(f);
    });
}

void partymst::subGroupChosen() {
    // The main group of the sub-group, or none.
    Text15->setText(Combo5->currentData().toString());
}

// The opening balance can be typed only by a user who may set it for the account's main group, and for the group
// a stored account stands in; the save keeps the stored one for anyone else.
void partymst::lockOpeningBalance() {
    bool mayChange = false;
    RunShowingDbError(s_, [&] {
        mayChange = MayChangeClientOpeningBalance(s_, Text15->text()) &&
                    (storedGroup_.isEmpty() || MayChangeClientOpeningBalance(s_, storedGroup_));
    });
    const Qt::ItemFlags open = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Grid1->item(1, 2)->setFlags(mayChange ? open | Qt::ItemIsEditable : open);
}

void partymst::branchChanged() {
    const QString branch = Text12->text().trimmed();
    if (showing_ || branch == shownBranch_) return;
    shownBranch_ = branch;
    if (!Check2->isChecked()) return;
    RunShowingDbError(s_, [this] {
        ClientForm f = readForm();
        ApplyBranchDefaults(s_, f);
        showForm(f);
    });
}

void partymst::pickClient() {
    const std::optional<ClientChoice> choice = PickClient(s_, this);
    if (!choice) return;
    Text1->setText(choice->v_client);
    Text1_LostFocus();
}

void partymst::pickState() {
    // Backing out of the picker keeps the state as typed.
    const std::optional<StatehlpChoice> choice = Statehlp::pick(s_, this);
    if (!choice) return;
    Text29->setText(choice->v_client);
    Text24->setText(choice->v_clname);
}

void partymst::pickBranch() {
    const std::optional<QString> branch = BRHELP::pick(s_, this);
    if (!branch) return;
    Text12->setText(*branch);
    branchChanged();
}

void partymst::pickSubBranch() {
    const QString branch = Text12->text().trimmed();
    if (branch.isEmpty()) return;
    const std::optional<QString> sub = subbranchhelp::pick(s_, branch, this);
    Text20->setText(sub.value_or(s_.picks.subbranchhelp.SubBranch));
}

void partymst::showPersonalDetail() {
    const QString code = Text1->text().trimmed();
    if (code.isEmpty()) return;
    ClientPersonalDetail detail(s_, this);
    detail.Text3->setText(code);
    detail.ShowData();
    s_.ui().runModal(detail);
}

void partymst::Save() {
    if (!DTP1->date().isValid()) {
        s_.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        DTP1->setFocus(Qt::OtherFocusReason);
        return;
    }
    const ClientForm form = readForm();
    ClientSaveOutcome outcome;
    if (!RunShowingDbError(s_, [&] { outcome = SaveClientRecord(s_, ledger_, form, ClientQuestionsThrough(s_.ui())); }))
        return;
    if (outcome.refusal) ShowRefusal(s_.ui(), *outcome.refusal);
    outcome.told.show(s_.ui());
    if (outcome.result == ClientSaveResult::Added) openSlabsOfNewClient(form.code.trimmed(), form.name);
    if (outcome.result == ClientSaveResult::Added || outcome.result == ClientSaveResult::Changed) Refresh();
}

// After the commit, the new client's brokerage slabs: the slab master of a higher layer, reached by its boxes'
// names and its look-up's name.
void partymst::openSlabsOfNewClient(const QString& code, const QString& name) {
    RunRegisteredWindow(s_, "brokslab", this, [&](QWidget& slabs) {
        if (auto* box = slabs.findChild<QLineEdit*>("Text1")) box->setText(code);
        if (auto* box = slabs.findChild<QLineEdit*>("Text2")) box->setText(name);
        QMetaObject::invokeMethod(&slabs, "Text1_LostFocus");
    });
}

void partymst::Delete() {
    const QString code = Text1->text().trimmed().toUpper();
    std::optional<Outcome<ClientDeleteResult>> result;
    if (!RunShowingDbError(s_, [&] {
            result = DeleteClientRecord(s_, ledger_, Combo6->currentText(), code, ClientQuestionsThrough(s_.ui()));
        }))
        return;
    if (result->refused()) ShowRefusal(s_.ui(), result->refusal());
    else if (result->value() == ClientDeleteResult::Deleted) Refresh();
}

void partymst::Refresh() {
    RunShowingDbError(s_, [this] {
        const QString exchange = s_.exchange.isEmpty() ? Combo6->currentText() : s_.exchange;
        ClientForm f = ResetClientForm(s_, exchange);
        f.code.clear();
        tables_ = MainClientTables();
        storedGroup_.clear();
        showForm(f);
        lockOpeningBalance();
        Check2->setChecked(false);
        shownBranch_ = f.branch;
        exchangeChanged();
    });
    SSTab1->setCurrentIndex(0);
    Text1->setFocus(Qt::OtherFocusReason);
}

}  // namespace tarvex
