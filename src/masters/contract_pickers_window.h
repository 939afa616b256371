#pragma once

#include "common/pick_list_window.h"

#include <QString>

#include <optional>

namespace tarvex {

class Session;

// The pickers of the contract master. Their inputs and last choices live in s.picks, under the picker's name: a
// caller sets the inputs it needs there, runs pick(), and reads the returned choice; inputs it does not set keep
// what they held at the last opening.

// "Symbol Help": the distinct trimmed symbols of s.picks.symbolhelp.V_Exch (every exchange when empty or "All"),
// narrowed to those that begin with the typed text. A click or Enter in the symbol column chooses.
class symbolhelp : public PickList {
    Q_OBJECT
public:
    explicit symbolhelp(Session& s, QWidget* parent = nullptr);

    // The chosen symbol, also kept as V_symbol; nothing when closed without a choice (V_symbol stays as it was).
    static std::optional<QString> pick(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
};

// "Symbol Help" over one exchange's symbols (every exchange when empty): symbolhelp::pick with V_Exch set.
std::optional<QString> PickSymbol(Session& s, const QString& exchange, QWidget* parent = nullptr);

// "Contract Help": the contract names of s.picks.conthelp.V_Exch expiring on or after v_expdate (only on
// v_expdate1 when that is set), of the trade entry window's instrument while that window is open, else of
// "FUTCOM". Typing narrows to the names whose part after the instrument begins with the text. A click on a row or
// Enter chooses.
class conthelp : public PickList {
    Q_OBJECT
public:
    explicit conthelp(Session& s, QWidget* parent = nullptr);

    // The chosen name, also kept as v_cont; nothing when closed without a choice (v_cont untouched). Closing
    // either way forgets v_expdate1, so a later caller that never sets it gets no stale exact-date filter.
    static std::optional<QString> pick(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QString instrumentType_;
};

// "Instrument Help": the distinct instrument types of s.picks.inshelp.V_Exch's contracts (every exchange when
// empty). A click or Enter chooses.
class inshelp : public PickList {
    Q_OBJECT
public:
    explicit inshelp(Session& s, QWidget* parent = nullptr);

    // The chosen type, also kept as v_instype; nothing when closed without a choice.
    static std::optional<QString> pick(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
};

// The instrument box of the trade entry window while that window is open; empty otherwise.
QString OpenTradeEntryInstrument();

}  // namespace tarvex
