#include "brokerage/scheme_master_window.h"

#include "common/date_format.h"
#include "masters/clienthelp_window.h"
#include "brokerage/scheme_master.h"
#include "common/master_form_window.h"
#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

using namespace brokerage;

namespace {

constexpr int kFlag = 2, kSchedule = 3;

// The client master's code box, when the window was opened from it.
QString clientMasterCode(QWidget* parent) {
    for (QWidget* w = parent; w; w = w->parentWidget())
        if (w->objectName() == "partymst")
            if (auto* box = w->findChild<QLineEdit*>("Text1")) return box->text().trimmed();
    return {};
}

}  // namespace

Schememst::Schememst(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Schememst");
    setWindowTitle("Scheme Master");
    auto* layout = new QVBoxLayout(this);
    Text1 = textBox(this, "Text1", 10);
    TypeUpperCase(Text1);
    Command1 = pictureButton(this, "Command1", QStyle::SP_FileDialogContentsView);
    Text2 = textBox(this, "Text2");
    Text2->setReadOnly(true);
    Combo5 = new QComboBox(this);
    Combo5->setObjectName("Combo5");
    Command7 = pictureButton(this, "Command7", QStyle::SP_FileIcon, "New Slab");
    Text9 = NewDateBox(s_, this, "Text9");
    Text9->setEnabled(false);
    Text8 = textBox(this, "Text8", 10);
    Text8->setEnabled(false);
    fp = new QTableWidget(6, 4, this);
    fp->setObjectName("fp");
    fp->setHorizontalHeaderLabels({"Scheme", "Descripition", "Flag", "Schedule"});
    fp->verticalHeader()->hide();
    for (int r = 0; r < 6; ++r) {
        setCell(fp, r, 0, kSchemes[r].code);
        setCell(fp, r, 1, kSchemes[r].description);
        auto* flag = new QTableWidgetItem;
        flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        flag->setCheckState(Qt::Unchecked);
        fp->setItem(r, kFlag, flag);
        auto* schedule = new QComboBox(fp);
        schedule->addItems(kSchedules);
        fp->setCellWidget(r, kSchedule, schedule);
    }
    fp->resizeColumnsToContents();
    Command5 = pictureButton(this, "Command5", QStyle::SP_DialogSaveButton, "Save");
    Command4 = pictureButton(this, "Command4", QStyle::SP_TrashIcon, "Delete");
    Command3 = pictureButton(this, "Command3", QStyle::SP_DialogCloseButton, "Exit");

    addButtonRow(layout, {Command5, Command4, Command3});
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Client Code", this), 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Command1, 0, 2);
    fields->addWidget(Text2, 0, 3, 1, 2);
    fields->addWidget(new QLabel("Date Range", this), 1, 0);
    fields->addWidget(Combo5, 1, 1);
    fields->addWidget(Command7, 1, 2);
    fields->addWidget(Text9, 1, 3);
    fields->addWidget(Text8, 1, 4);
    layout->addLayout(fields);
    layout->addWidget(fp, 1);

    Text1->setText(clientMasterCode(parent));
    if (!Text1->text().isEmpty()) RunShowingDbError(s_, [&] { Text2->setText(GetPartyName(s_, Text1->text())); });
    // Without a code too: the range box then offers the first range, as for a client without schemes.
    loadRanges();

    connect(Command1, &QPushButton::clicked, this, &Schememst::pickClient);
    connect(Command7, &QPushButton::clicked, this, &Schememst::newSlab);
    connect(Command5, &QPushButton::clicked, this, &Schememst::save);
    connect(Command4, &QPushButton::clicked, this, &Schememst::remove);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Combo5, &QComboBox::activated, this, [this] { ShowData(); });
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text9, Combo5}) w->installEventFilter(this);
    EnterAsTabFilter::installOn(this);
}

bool Schememst::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Combo5 && event->type() == QEvent::FocusIn) loadRanges();
    if (LeftByUser(event)) {
        if (watched == Text1) Text1_LostFocus();
        else if (watched == Combo5) ShowData();
    }
    return QDialog::eventFilter(watched, event);
}

QString Schememst::scheduleOf(int row) const {
    return static_cast<QComboBox*>(fp->cellWidget(row, kSchedule))->currentText();
}

void Schememst::ShowData() {
    const std::optional<DateRange> range = rangeOfText(Combo5->currentText());
    std::vector<SchemeRow> rows;
    shownFor_.clear();
    shown_.reset();
    if (range) RunShowingDbError(s_, [&] {
        // Taken before the rows are read: a change between the two then refuses the save rather than slipping by.
        const QString stored = ShownSchemeRange(s_, Text1->text(), *range);
        rows = SchemeRowsIn(s_, Text1->text().trimmed(), *range);
        shownFor_ = Text1->text().trimmed() + '\x1f' + Combo5->currentText();
        shown_ = stored;
    });
    for (int r = 0; r < 6; ++r) {
        const bool held = r < static_cast<int>(rows.size()) && rows[static_cast<size_t>(r)].held;
        fp->item(r, kFlag)->setCheckState(held ? Qt::Checked : Qt::Unchecked);
        auto* schedule = static_cast<QComboBox*>(fp->cellWidget(r, kSchedule));
        const QString shown = r < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(r)].schedule : "MONTHLY";
        schedule->setCurrentIndex(schedule->findText(shown));
    }
}

void Schememst::loadRanges() {
    RunShowingDbError(s_, [&] {
        const QStringList ranges = SchemeRanges(s_, Text1->text());
        Combo5->clear();
        Combo5->addItems(ranges);
        Combo5->setCurrentIndex(static_cast<int>(ranges.size()) - 1);
    });
    ShowData();
}

void Schememst::Text1_LostFocus() {
    const QString code = Text1->text().trimmed();
    if (code.isEmpty()) return;
    RunShowingDbError(s_, [&] {
        if (!PartyExists(s_, code)) {
            s_.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
            FocusLater(Text1);
            return;
        }
        Text2->setText(GetPartyName(s_, code));
        loadRanges();
    });
}

void Schememst::pickClient() {
    const std::optional<ClientChoice> pick = PickClient(s_, this);
    if (!pick) return;
    Text1->setText(pick->v_client);
    RunShowingDbError(s_, [&] { Text2->setText(GetPartyName(s_, pick->v_client)); });
    loadRanges();
}

void Schememst::newSlab() {
    RunShowingDbError(s_, [&] {
        const std::optional<QDate> latest = LatestSchemeEnd(s_, Text1->text());
        if (latest && Combo5->currentText().mid(11, 10) != latest->toString(kDateFormat)) {
            s_.ui().message("Latest Date Range Must Be Selected", "Error", MsgIcon::Information);
            return;
        }
        Text9->setEnabled(true);
        Text8->setText(kOpenEndText);
        Text9->setText(ServerDate(s_).toString(kDateFormat));
    });
}

void Schememst::save() {
    if (Text1->text().isEmpty()) return;
    SchemeEntry e;
    e.client = Text1->text();
    e.range = Combo5->currentText();
    e.newFrom = Text9->text();
    e.newTo = Text8->text();
    for (int r = 0; r < 6; ++r)
        e.rows.push_back({kSchemes[r].code, fp->item(r, kFlag)->checkState() == Qt::Checked, scheduleOf(r)});
    if (shownFor_ == e.client.trimmed() + '\x1f' + e.range) e.shown = shown_;
    RunShowingDbError(s_, [&] {
        switch (SaveSchemes(s_, e)) {
            case SchemeSaved::Nothing:
                return;
            case SchemeSaved::InvalidDate:
                s_.ui().message(kInvalidDateEntered, "Validate", MsgIcon::Information);
                FocusLater(Text9);
                return;
            case SchemeSaved::ChangedMeanwhile:
                s_.ui().message("The schemes of this range were changed on another workstation after they were shown"
                                " here. Show them again and make the change once more.",
                                "Error", MsgIcon::Information);
                return;
            case SchemeSaved::Saved:
                break;
        }
        s_.ui().message("Successfully Updated", "Confirm", MsgIcon::Information);
        Text9->clear();
        Text8->clear();
        // A rewritten range is shown again as stored, so that the next save compares with this one's rows; the
        // range a new start cut no longer holds the grid's rows.
        if (writesChosenRange(e.newFrom, e.newTo)) ShowData();
        else shownFor_.clear();
    });
}

void Schememst::remove() {
    const std::optional<DateRange> range = rangeOfText(Combo5->currentText());
    if (Text1->text().isEmpty() || !range) return;
    RunShowingDbError(s_, [&] {
        if (DeleteSchemes(s_, Text1->text(), *range, scheduleOf(0)))
            s_.ui().message("Brokerage Successfully Deleted", "Confirm", MsgIcon::Information);
    });
}

}  // namespace tarvex
