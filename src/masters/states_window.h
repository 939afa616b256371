#pragma once

#include "common/master_form_window.h"
#include "common/pick_list_window.h"

#include <QDialog>
#include <QString>

#include <optional>


namespace tarvex {

class Session;

// "State Master": adds a state or renames one.
class Statemst : public MasterForm {
    Q_OBJECT
public:
    explicit Statemst(Session& s, QWidget* parent = nullptr);

    // Shows the name of the state in the code box, or empties the name for a new state.
    void GetData();
    // Empties "State Name".
    void REF();

    void Save();
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct StateChoice {
    QString V_StateCode;
    QString V_StateName;
    bool operator==(const StateChoice&) const = default;
};

// "State Help": picks a state by a click on its code; a click on a blank row picks an empty state.
class StateHelp : public PickList {
    Q_OBJECT
public:
    explicit StateHelp(Session& s, QWidget* parent = nullptr);

    // Runs the picker; a choice is also kept in s.picks.StateHelp, which callers read when the picker was closed
    // without one.
    static std::optional<StateChoice> pick(Session& s, QWidget* parent = nullptr);

    // Fills the list from the "Name" box.
    void ShowState() { refill(); }

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
    int gridRowCount(int rowsRead) const override;
};

}  // namespace tarvex
