#include "reports/transaction_register_window.h"

#include "common/controls_window.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "common/lookups_window.h"
#include "common/report_window.h"
#include "masters/clienthelp_window.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QTimer>

#include <stdexcept>

namespace tarvex {

namespace {

using K = FieldKind;

std::vector<MasterField> registerFields() {
    return {
        {.caption = "Trade Date", .control = "Text1", .kind = K::Date},
        {.caption = "To", .control = "Text4", .kind = K::Date, .besidePrevious = true},
        {.caption = "Exchange", .control = "Combo1", .kind = K::List},
        {.caption = "Branch", .control = "Combo2", .kind = K::List},
        {.caption = "Group", .control = "Combo3", .kind = K::List},
        {.caption = "Client", .control = "Text2", .width = 10, .letters = LetterCase::Upper},
        {.caption = "To", .control = "Text3", .width = 10, .letters = LetterCase::Upper, .besidePrevious = true},
    };
}

// A list whose first item is empty: no filter.
void fillFilterList(QComboBox* box, const std::function<void(QComboBox*)>& fill) {
    box->clear();
    box->addItem(QString());
    fill(box);
    box->setCurrentIndex(0);
}

}  // namespace

ROT_FRM::ROT_FRM(Session& s, QWidget* parent)
    : MasterForm(s, "ROT_FRM", "Register of Transactions", registerFields(), parent) {
    addCommand({.control = "Command6", .caption = "...", .tip = "Client List", .besideField = "Text3"},
               [this] { pickClient(); });
    addCommand({.control = "Command1", .caption = "View(F11)", .key = Qt::Key_F11}, [this] { View(); });
    addCommand({.control = "Command2", .caption = "Dos Print(F12)", .key = Qt::Key_F12}, [this] { DosPrint(); });
    addCommand({.control = "Command3", .caption = "Export(F7)", .key = Qt::Key_F7}, [this] { Export(); });
    addExit({.control = "Command4", .caption = "Exit(Esc)"});
    dateBox("Text1")->setRefusal({.text = "Invalid Date!", .caption = "Validate", .icon = MsgIcon::Information});
    connect(dateBox("Text1"), &DateBox::left, this, [this] { fromDateLeft(); });
    onLeave(box("Text2"), [this] { clientLeft("Text2"); });
    onLeave(box("Text3"), [this] { clientLeft("Text3"); });
    run([this] {
        Session& s = session();
        QComboBox* exchanges = listBox("Combo1");
        FillExchangeCombo(s, exchanges);
        exchanges->setCurrentIndex(exchanges->findText(s.exchange));
        const QDate today = ServerDate(s);
        dateBox("Text1")->setDate(today);
        dateBox("Text4")->setDate(today);
        fillFilterList(listBox("Combo2"), [&](QComboBox* box) { FillBranchCombo(s, box); });
        fillFilterList(listBox("Combo3"), [&](QComboBox* box) { FillGroupCombo(s, box); });
    });
}

bool ROT_FRM::eventFilter(QObject* watched, QEvent* event) {
    // The client boxes select their whole text on entry, by the mouse as by the keys.
    if (event->type() == QEvent::FocusIn && (watched == box("Text2") || watched == box("Text3"))) {
        auto* entered = static_cast<QLineEdit*>(watched);
        QTimer::singleShot(0, entered, [entered] { entered->selectAll(); });
    }
    return MasterForm::eventFilter(watched, event);
}

void ROT_FRM::fromDateLeft() {
    DateBox* from = dateBox("Text1");
    // An empty from date empties the to date too; a refused one leaves it as it was.
    if (from->text().isEmpty() || from->date().isValid()) dateBox("Text4")->setText(from->text());
}

void ROT_FRM::clientLeft(const QString& control) {
    QLineEdit* box = lineBox(control);
    if (!box->text().isEmpty() && !PartyExists(session(), box->text())) {
        session().ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
        box->selectAll();
        FocusLater(box);
        return;
    }
    if (control == "Text2") lineBox("Text3")->setText(box->text());
}

void ROT_FRM::pickClient() {
    PickClient(session(), this);
    // The kept choice, as the picker left it, goes into both boxes.
    const QString code = session().picks.clienthelp.v_client;
    lineBox("Text2")->setText(code);
    lineBox("Text3")->setText(code);
}

reports::RegisterFilter ROT_FRM::filter() const {
    return {.fromDate = normaliseDateText(text("Text1")),
            .toDate = normaliseDateText(text("Text4")),
            .exchange = text("Combo1"),
            .branch = text("Combo2"),
            .group = text("Combo3"),
            .clientFrom = text("Text2"),
            .clientTo = text("Text3")};
}

bool ROT_FRM::datesRead() {
    // An action run by its key leaves no box: the dates are tested here as leaving them would.
    return dateBox("Text1")->check() && dateBox("Text4")->check();
}

report::Report ROT_FRM::showmbills() const {
    return reports::ROT_RP(session().CompanyName, reports::transactionRegisterRows(session(), filter()));
}

void ROT_FRM::comtm_Export() const { report::writeText(report::paginate(showmbills()), reportTextPath()); }

void ROT_FRM::View() {
    if (text("Text1").isEmpty()) {
        box("Text1")->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!datesRead()) return;
    session().ui().setBusy(true);
    run([this] { ShowReport(session(), showmbills(), true, this); });
    session().ui().setBusy(false);
}

void ROT_FRM::DosPrint() {
    if (text("Text1").isEmpty() || !datesRead()) return;
    session().ui().setBusy(true);
    run([this] {
        comtm_Export();
        StartDosPrintOrThrow();
    });
    session().ui().setBusy(false);
}

void ROT_FRM::Export() {
    if (text("Text1").isEmpty() || !datesRead()) return;
    session().ui().setBusy(true);
    const bool done = run([this] { comtm_Export(); });
    session().ui().setBusy(false);
    if (done)
        session().ui().message(
            "Register of Transactions Successfully Exported to " + QDir::toNativeSeparators(reportTextPath()), "",
            MsgIcon::None);
}

}  // namespace tarvex
