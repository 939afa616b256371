#include "reports/trade_lists_window.h"

#include "common/db_helpers.h"
#include "common/report_window.h"
#include "masters/contract_list_window.h"
#include "platform/edit_grid.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_layout.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

namespace {

using K = FieldKind;

}  // namespace

nullclient::nullclient(Session& s, QWidget* parent)
    : MasterForm(s, "nullclient", "Null Client Code Trades Report",
                 {{.caption = "Exchange", .control = "Combo1", .kind = K::List},
                  {.caption = "Trade Date", .control = "DTPicker1", .kind = K::Date}},
                 parent) {
    addCommand({.control = "Command1", .caption = "View(F11)", .key = Qt::Key_F11, .menuText = "View"}, [this] { View(); });
    addCommand({.control = "Command2", .caption = "Dos Print(F12)", .key = Qt::Key_F12, .menuText = "Dos Print"},
               [this] { DosPrint(); });
    addCommand({.control = "Command3", .caption = "Export(F7)", .key = Qt::Key_F7, .menuText = "Export"},
               [this] { Export(); });
    addExit({.control = "Command4", .caption = "Exit(Esc)", .menuText = "Exit"});
    dateBox("DTPicker1")->setDate(QDate::currentDate());
    // A date that is no date finds no trade, which would read as a day without blank codes: the box stands for a
    // date picker, never empty, and an action tests it as leaving it would.
    dateBox("DTPicker1")->setEmptyAllowed(false);
    run([this] { FillExchangeList(*this, "Combo1"); });
}

report::Report nullclient::shownullclnt() const {
    return rptnullclient(session(), text("Combo1"), dateBox("DTPicker1")->date());
}

bool nullclient::dateRead() { return dateBox("DTPicker1")->check(); }

void nullclient::View() {
    if (!dateRead()) return;
    run([this] { ShowReport(session(), shownullclnt(), true, this); });
}

void nullclient::Export() {
    if (!dateRead()) return;
    run([this] {
        report::writeText(report::paginate(shownullclnt()), reportTextPath());
        session().ui().message("File Exported Successfully", "Message", MsgIcon::Information);
    });
}

void nullclient::DosPrint() {
    if (!dateRead()) return;
    run([this] {
        report::writeText(report::paginate(shownullclnt()), reportTextPath());
        session().ui().message("File Exported Successfully", "Message", MsgIcon::Information);
        StartDosPrint();
    });
}

TradeInfo::TradeInfo(Session& s, QWidget* parent)
    : MasterForm(s, "TradeInfo", "Useridwise Summary",
                 {{.caption = "Exchange", .control = "Combo1", .kind = K::List},
                  {.caption = "From Date", .control = "Text1", .kind = K::Date},
                  {.caption = "To Date", .control = "Text2", .kind = K::Date},
                  {.caption = "User ID", .control = "Text3", .letters = LetterCase::Upper},
                  {.caption = "Include CL Transaction", .control = "Check1", .kind = K::Check}},
                 parent) {
    Grid1 = new EditGrid(this, "Grid1",
                         {"", "  ", "User Id", "CLIENTCODE", "Buy Qty", "Buy Value", "Sale Qty", " Sale Value",
                          "No Of Trade", "TURNOVER"});
    for (int c = 0; c < Grid1->columnCount(); ++c) Grid1->setLocked(c);
    Grid1->setColumnHidden(0, true);
    body()->addWidget(Grid1, 1);
    addCommand({.control = "Command1", .caption = "Show(F8)", .key = Qt::Key_F8, .menuText = "Show"}, [this] { Show(); });
    addCommand({.control = "Command2", .caption = "View(F11)", .key = Qt::Key_F11, .menuText = "View"}, [this] { View(); });
    addCommand({.control = "Command3", .caption = "Dos Print(F12)", .key = Qt::Key_F12}, [this] { DosPrint(); });
    addExit({.control = "Command4", .caption = "Exit(Esc)", .menuText = "Exit"});
    run([this] {
        FillExchangeList(*this, "Combo1");
        const QDate today = ServerDate(session());
        dateBox("Text1")->setDate(today);
        dateBox("Text2")->setDate(today);
    });
}

UseridSummaryFilter TradeInfo::filter() const {
    return {text("Combo1"), dateBox("Text1")->date(), dateBox("Text2")->date(), text("Text3"), text("Check1") == "Y"};
}

bool TradeInfo::datesRead() { return dateBox("Text1")->check() && dateBox("Text2")->check(); }

void TradeInfo::Show() {
    if (text("Text1").trimmed().isEmpty() || !datesRead()) return;
    run([this] {
        Grid1->resetRows(0);
        for (const QStringList& r : UseridSummaryRows(session(), filter())) Grid1->appendRow(QStringList{"", ""} + r);
    });
}

report::Report TradeInfo::ShowUserIDSumm() const { return confcumpostion(session(), filter()); }

void TradeInfo::UseridExp() const { report::writeText(report::paginate(ShowUserIDSumm()), reportTextPath()); }

void TradeInfo::View() {
    if (text("Text1").trimmed().isEmpty() || !datesRead()) return;
    run([this] { ShowReport(session(), ShowUserIDSumm(), true, this); });
}

void TradeInfo::DosPrint() {
    if (!datesRead()) return;
    run([this] {
        UseridExp();
        StartDosPrint();
    });
}

}  // namespace tarvex
