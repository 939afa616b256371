#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The widths of STATEMST's columns.
constexpr int kStateCodeLength = 6;
constexpr int kStateNameLength = 30;

// The NAME of the STATEMST row of the code; of doubled codes, the first by name.
std::optional<QString> LookUpState(Session& s, const QString& code);

enum class StateField { None, Code, Name };
enum class SaveStateResult { Refused, Inserted, Updated };
struct SaveStateOutcome {
    SaveStateResult result = SaveStateResult::Refused;
    StateField focus = StateField::None;
};
// Adds the state or renames it, and says "State Master Saved Successfully"; a refusal says why ("Validate").
SaveStateOutcome SaveState(Session& s, const QString& code, const QString& name);

struct StateListRow {
    QString code, name;
};
// States with a code whose name begins with the text in upper case ("%" and "_" match themselves), every state with a code
// when it is empty; in the order the database returns them.
std::vector<StateListRow> StateList(Session& s, const QString& nameStart);

// The picker's list has 10 rows, and one more than the states once there are 10 or more.
int StateGridRows(int states);

}  // namespace tarvex
