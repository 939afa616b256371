#include "margins/additional_margin_window.h"

#include "margins/additional_margin.h"

#include "common/controls_window.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvex {

AddMgnImp::AddMgnImp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("AddMgnImp");
    setWindowTitle("Import of Addtional Margin");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Combo2->addItems({"Actual", "Short"});
    Combo2->setCurrentIndex(-1);
    Frame1 = new QGroupBox("Format", this);
    Frame1->setObjectName("Frame1");
    Option1 = new QRadioButton("New", Frame1);
    Option1->setObjectName("Option1");
    Option1->setChecked(true);
    Option2 = new QRadioButton("Old", Frame1);
    Option2->setObjectName("Option2");
    auto* formats = new QHBoxLayout(Frame1);
    formats->addWidget(Option1);
    formats->addWidget(Option2);
    DTP1 = datePicker(this, "DTP1");
    TxtFileName = textBox(this, "TxtFileName");
    CmdOpenFile = pictureButton(this, "CmdOpenFile", QStyle::SP_DirOpenIcon);
    Check1 = new QCheckBox("Delete Only", this);
    Check1->setObjectName("Check1");
    Label4 = plainLabel(this, "Label4");
    CmdImport = captionButton(this, "CmdImport", "&Import");
    CmdExit = captionButton(this, "CmdExit", "E&xit");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    int row = 0;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"), row, 0);
    fields->addWidget(Combo1, row, 1);
    fields->addWidget(Frame1, row++, 2, 2, 1);
    fields->addWidget(plainLabel(this, "Label5", "Import Basis"), row, 0);
    fields->addWidget(Combo2, row++, 1);
    fields->addWidget(plainLabel(this, "Label2", "Margin Date "), row, 0);
    fields->addWidget(DTP1, row++, 1);
    fields->addWidget(plainLabel(this, "Label3", "File "), row, 0);
    fields->addWidget(TxtFileName, row, 1);
    fields->addWidget(CmdOpenFile, row++, 2);
    fields->addWidget(Check1, row++, 1);
    fields->addWidget(plainLabel(this, "Label6", "Records"), row, 0);
    fields->addWidget(Label4, row++, 1);
    layout->addLayout(fields);
    addButtonRow(layout, {CmdImport, CmdExit});

    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    Frame1->setEnabled(Combo1->currentText() == "NCDEX");

    connect(Combo1, &QComboBox::activated, this, &AddMgnImp::chooseExchange);
    connect(CmdOpenFile, &QPushButton::clicked, this, &AddMgnImp::browse);
    connect(CmdImport, &QPushButton::clicked, this, &AddMgnImp::Import);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);
    DTP1->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

void AddMgnImp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DTP1->setDate(QDate::currentDate());
    RunShowingDbError(s_, [&] { SetDefaultFile(); });
}

bool AddMgnImp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DTP1 && event->type() == QEvent::FocusOut) RunShowingDbError(s_, [&] { SetDefaultFile(); });
    return QDialog::eventFilter(watched, event);
}

void AddMgnImp::chooseExchange() {
    Frame1->setEnabled(Combo1->currentText() == "NCDEX");
    RunShowingDbError(s_, [&] { SetDefaultFile(); });
}

void AddMgnImp::SetDefaultFile() {
    const QString exchange = Combo1->currentText();
    const auto path = margins::DefaultAddMarginFile(GetImportFolder(s_, exchange), GetTradingMemberId(s_, exchange),
                                                    exchange, DTP1->date());
    if (path) TxtFileName->setText(*path);
}

void AddMgnImp::browse() {
    // A cancelled dialog keeps the path there was.
    const QString path = s_.ui().openFileName({}, QFileInfo(TxtFileName->text()).path(), "*.csv");
    if (!path.isEmpty()) TxtFileName->setText(path);
}

void AddMgnImp::run(Reader reader) {
    const margins::AddMarginRequest request{.exchange = Combo1->currentText(),
            .marginDate = DTP1->date(),
            .path = TxtFileName->text(),
            .format = Option2->isChecked() ? margins::AddMarginFormat::Old : margins::AddMarginFormat::New,
            .basis = margins::AddMarginBasisOf(Combo2->currentText()),
            .deleteOnly = Check1->isChecked()};
    Label4->setText("0");
    s_.ui().setBusy(true);
    RunShowingDbError(s_, [&] {
        const auto outcome =
            reader == Reader::ByExchange ? margins::ImportAdditionalMargin(s_, request)
            : reader == Reader::Mcx      ? margins::ReadAdditionalMargin(s_, margins::AddMarginReader::Mcx, request)
            : reader == Reader::NcdexNew ? margins::ReadAdditionalMargin(s_, margins::AddMarginReader::NcdexNew, request)
                                         : margins::ReadAdditionalMargin(s_, margins::AddMarginReader::NcdexOld, request);
        s_.ui().setBusy(false);
        if (outcome.refused()) {
            const Refusal& refusal = outcome.refusal();
            ShowRefusal(s_.ui(), refusal);
            if (QWidget* field = findChild<QWidget*>(refusal.field)) FocusLater(field);
            return;
        }
        Label4->setText(QString::number(outcome.value().written));
        if (!outcome.value().message.isEmpty())
            s_.ui().message(outcome.value().message, outcome.value().caption, MsgIcon::Information);
    });
    s_.ui().setBusy(false);
}

void AddMgnImp::Import() { run(Reader::ByExchange); }
void AddMgnImp::AddMgnNewMcx() { run(Reader::Mcx); }
void AddMgnImp::AddMgnNew() { run(Reader::NcdexNew); }
void AddMgnImp::AddMgnOld() { run(Reader::NcdexOld); }

void AddMgnImp::AddMgnMCX() { AddMgnNew(); }

namespace {

// Column 0 is the grid's own row header; 7 the hidden ROW_ID.
const QStringList kMsfHeadings{"", "Client", "Name", "File Code", "Instrument", "Symbol", "Margin", ""};
constexpr int kMsfClient = 1, kMsfName = 2, kMsfRowId = 7;

}  // namespace

AddMgnUpd::AddMgnUpd(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("AddMgnUpd");
    setWindowTitle("Updation of Addtional Margin");

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    DTP1 = datePicker(this, "DTP1");
    MSF = new EditGrid(this, "MSF", kMsfHeadings);
    MSF->setColumnWidth(0, 10);
    MSF->setColumnWidth(kMsfClient, 50);
    MSF->setColumnWidth(kMsfName, 144);
    MSF->setColumnChars(kMsfRowId, 0);
    MSF->setEditMode(true);
    CmdShowContent = captionButton(this, "CmdShowContent", "Display");
    CmdSave = captionButton(this, "CmdSave", "Update");
    CmdSave->setEnabled(false);
    LBLTOTALMARGIN = plainLabel(this, "LBLTOTALMARGIN");
    CmdClose = captionButton(this, "CmdClose", "Exit");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QHBoxLayout;
    fields->addWidget(plainLabel(this, "Label1", "Exchange"));
    fields->addWidget(Combo1);
    fields->addWidget(plainLabel(this, "Label2", "Trade Date"));
    fields->addWidget(DTP1);
    fields->addWidget(CmdShowContent);
    fields->addStretch(1);
    layout->addLayout(fields);
    layout->addWidget(MSF, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(plainLabel(this, "Label3", "Total Adnl. Margin"));
    bottom->addWidget(LBLTOTALMARGIN);
    bottom->addStretch(1);
    bottom->addWidget(CmdSave);
    bottom->addWidget(CmdClose);
    layout->addLayout(bottom);
    for (QPushButton* b : {CmdShowContent, CmdSave, CmdClose}) b->setAutoDefault(false);

    RunShowingDbError(s_, [&] { FillExchangeCombo(s_, Combo1); });
    Combo1->setCurrentIndex(Combo1->findText(s_.exchange));
    MSF->resetRows(0);

    connect(CmdShowContent, &QPushButton::clicked, this, &AddMgnUpd::Display);
    connect(CmdSave, &QPushButton::clicked, this, &AddMgnUpd::Update);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);
    MSF->onLeaveCell([this](EditGrid::CellMove& move) { checkClient(move); });
}

void AddMgnUpd::Display() {
    const margins::AddMarginKey key{Combo1->currentText().trimmed(), DTP1->date()};
    RunShowingDbError(s_, [&] {
        const std::vector<margins::AddMarginRow> rows = margins::ShowAdditionalMargin(s_, key);
        MSF->resetRows(0);
        accepted_.clear();
        stored_.clear();
        for (const margins::AddMarginRow& row : rows) {
            MSF->appendRow({QString(), row.clientCode, row.name, row.actualCode, row.instrument, row.symbol, row.margin,
                            QString::number(row.rowId)});
            accepted_ << row.clientCode;
            stored_ << row.clientCode;
        }
        LBLTOTALMARGIN->setText(margins::AddMarginTotalText(rows));
        shownExchange_ = key.exchange;
        shownDay_ = key.day;
        CmdSave->setEnabled(true);
    });
}

// The check runs when a client's edit ends: the cursor leaves the cell with a code other than the one it held.
void AddMgnUpd::checkClient(EditGrid::CellMove& move) {
    if (move.fromColumn != kMsfClient || move.fromRow < 0 || move.fromRow >= accepted_.size()) return;
    const QString code = MSF->text(move.fromRow, kMsfClient).trimmed();
    if (code == accepted_[move.fromRow]) return;
    RunShowingDbError(s_, [&] {
        if (!code.isEmpty() && PartyExists(s_, code)) {
            MSF->setText(move.fromRow, kMsfName, GetPartyName(s_, code));
            accepted_[move.fromRow] = code;
            return;
        }
        s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
        move.cancel = true;
    });
}

void AddMgnUpd::Update() {
    std::vector<margins::AddMarginClient> rows;
    for (int r = 0; r < MSF->rowCount(); ++r)
        rows.push_back({.rowId = MSF->text(r, kMsfRowId).toLongLong(),
                        .clientCode = MSF->text(r, kMsfClient).trimmed(),
                        .gridRow = r + 1,
                        .shownClient = r < stored_.size() ? stored_[r] : QString()});
    RunShowingDbError(s_, [&] {
        const auto outcome = margins::UpdateAdditionalMargin(s_, {shownExchange_, shownDay_}, rows);
        if (outcome.refused()) {
            const Refusal& refusal = outcome.refusal();
            ShowRefusal(s_.ui(), refusal);
            if (refusal.row > 0) MSF->setActiveCell(refusal.row - 1, kMsfClient);
            return;
        }
        for (const margins::AddMarginClient& row : rows)
            if (row.gridRow - 1 < stored_.size()) stored_[row.gridRow - 1] = row.clientCode;
        s_.ui().message(outcome.value(), {}, MsgIcon::None);
    });
}

}  // namespace tarvex
