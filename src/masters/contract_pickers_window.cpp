/*
 * Offers three one-column pick lists: symbols, contract names and instrument types. What a list
 * depends on and what it yields both travel through the session's picks: the exchange is set there
 * before a list opens, listRows reads it, and pick stores the chosen text there and returns it.
 * Closing a list without a choice leaves the earlier chosen text in place. The contract list is
 * narrowed further by the instrument type of an open trade entry window.
 */
#include "masters/contract_pickers_window.h"

#include "common/date_format.h"
#include "platform/session.h"
#include "masters/contract_rules.h"
#include "masters/contracts.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

namespace tarvex {

namespace {

constexpr int kContractNameLength = 35;

std::vector<QStringList> oneColumn(const QStringList& values) {
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(values.size()));
    for (const QString& v : values) rows.push_back({v});
    return rows;
}

// The common start of the three layouts below. It sets no search fields, so a list that is to be
// searched adds its own.
PickListLayout oneColumnLayout(const QString& window, const QString& caption, const QString& heading) {
    PickListLayout l;
    l.windowName = window;
    l.caption = caption;
    l.gridName = "Grid1";
    l.columns = {{heading, 3000}};
    l.pickBy = PickBy::OneColumn;
    l.pickColumn = 0;
    l.enterPicks = true;
    return l;
}

PickListLayout symbolhelpLayout() {
    PickListLayout l = oneColumnLayout("symbolhelp", "Symbol Help", "Symbol");
    l.searchLabel = "Search";
    l.searchUpperCase = true;
    l.searchMaxLength = kContractSymbolLength;
    return l;
}

PickListLayout conthelpLayout() {
    PickListLayout l = oneColumnLayout("conthelp", "Contract Help", "Contract Name");
    // Replaces the OneColumn choice of the shared layout; pickColumn and enterPicks stay as set
    // there.
    l.pickBy = PickBy::AnyCell;
    l.searchLabel = "Search";
    l.searchUpperCase = true;
    // The limit is a full name less the length of an instrument type, so a name of full length
    // cannot be typed whole.
    l.searchMaxLength = kContractNameLength - kInstrumentTypeLength;
    return l;
}

PickListLayout inshelpLayout() {
    PickListLayout l = oneColumnLayout("inshelp", "Instrument Help", "Instrument Type");
    l.focus = PickFocus::Grid;
    return l;
}

void stretchOnlyColumn(QTableWidget* grid) { grid->horizontalHeader()->setStretchLastSection(true); }

}  // namespace

// Reads the type from the live window, not from the session: it looks through the application's
// top-level widgets for a visible one named tradedit and takes the text of its Combo4. A hidden
// window is passed over, so its selection does not narrow the list. Empty when nothing matches.
QString OpenTradeEntryInstrument() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "tradedit" || !w->isVisible()) continue;
        if (auto* box = w->findChild<QComboBox*>("Combo4")) return box->currentText().trimmed();
    }
    return {};
}

symbolhelp::symbolhelp(Session& s, QWidget* parent) : PickList(s, symbolhelpLayout(), parent) {
    stretchOnlyColumn(grid());
    ready();
}

std::vector<QStringList> symbolhelp::listRows(const std::optional<QString>& search) {
    return oneColumn(SymbolList(s_, s_.picks.symbolhelp.V_Exch, search.value_or(QString())));
}

std::optional<QString> symbolhelp::pick(Session& s, QWidget* parent) {
    symbolhelp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row || row->at(0).isEmpty()) return std::nullopt;
    s.picks.symbolhelp.V_symbol = row->at(0);
    return row->at(0);
}

std::optional<QString> PickSymbol(Session& s, const QString& exchange, QWidget* parent) {
    // listRows takes the exchange from the session, so it must be stored before the window is
    // built. It stays there afterwards, and a direct call of symbolhelp::pick lists the exchange
    // last left there.
    s.picks.symbolhelp.V_Exch = exchange;
    return symbolhelp::pick(s, parent);
}

// The instrument type is read once, as the window is built, so a later search in the same window
// is not affected by a change in trade entry.
conthelp::conthelp(Session& s, QWidget* parent)
    : PickList(s, conthelpLayout(), parent), instrumentType_(OpenTradeEntryInstrument()) {
    stretchOnlyColumn(grid());
    ready();
}

std::vector<QStringList> conthelp::listRows(const std::optional<QString>& search) {
    const auto& in = s_.picks.conthelp;
    ContractPickFilter filter;
    filter.exchange = in.V_Exch;
    filter.expiringFrom = in.v_expdate;
    // v_expdate1 asks for one expiry day, as text in kDateFormat. Blank, or spaces alone, sets no
    // such day, and the list then depends on the other filters.
    if (!in.v_expdate1.trimmed().isEmpty()) {
        filter.expiringOn = QDate::fromString(in.v_expdate1.trimmed(), kDateFormat);
        // A day that is no date matches no contract; it never widens the list to every date.
        if (!filter.expiringOn.isValid()) return {};
    }
    filter.instrumentType = instrumentType_;
    filter.search = search.value_or(QString());
    return oneColumn(ContractPickList(s_, filter));
}

std::optional<QString> conthelp::pick(Session& s, QWidget* parent) {
    // Held outside the block so that the choice outlives the window, which is destroyed before the
    // session's day is cleared.
    std::optional<QStringList> row;
    {
        conthelp picker(s, parent);
        row = picker.run();
    }
    // The day serves one opening only. It is cleared even when nothing was chosen, or the next
    // caller that sets no day would inherit it; V_Exch and v_expdate are left standing.
    s.picks.conthelp.v_expdate1.clear();
    if (!row || row->at(0).isEmpty()) return std::nullopt;
    s.picks.conthelp.v_cont = row->at(0);
    return row->at(0);
}

inshelp::inshelp(Session& s, QWidget* parent) : PickList(s, inshelpLayout(), parent) {
    stretchOnlyColumn(grid());
    ready();
}

// The search argument is ignored: this layout has no search settings and puts the focus on the
// grid, so the list depends on the exchange alone.
std::vector<QStringList> inshelp::listRows(const std::optional<QString>&) {
    return oneColumn(InstrumentList(s_, s_.picks.inshelp.V_Exch));
}

std::optional<QString> inshelp::pick(Session& s, QWidget* parent) {
    inshelp picker(s, parent);
    const std::optional<QStringList> row = picker.run();
    if (!row || row->at(0).isEmpty()) return std::nullopt;
    s.picks.inshelp.v_instype = row->at(0);
    return row->at(0);
}

}  // namespace tarvex
