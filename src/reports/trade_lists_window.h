#pragma once

#include "common/master_form_window.h"
#include "reports/trade_checks.h"

namespace tarvex {

class EditGrid;

// "Null Client Code Trades Report": a date's trades without a client code, as a report.
class nullclient : public MasterForm {
    Q_OBJECT
public:
    explicit nullclient(Session& s, QWidget* parent = nullptr);
    report::Report shownullclnt() const;
    void View();      // "View(F11)"
    void Export();    // "Export(F7)"
    void DosPrint();  // "Dos Print(F12)"

private:
    bool dateRead();
};

// "Useridwise Summary": a range's trades per terminal user id and client.
class TradeInfo : public MasterForm {
    Q_OBJECT
public:
    explicit TradeInfo(Session& s, QWidget* parent = nullptr);
    void Show();      // "Show(F8)"
    void View();      // "View(F11)"
    void DosPrint();  // "Dos Print(F12)"
    report::Report ShowUserIDSumm() const;
    void UseridExp() const;
    EditGrid* Grid1 = nullptr;

private:
    UseridSummaryFilter filter() const;
    // The period's boxes tested as leaving them would, for an action run while one still has the focus.
    bool datesRead();
};

}  // namespace tarvex
