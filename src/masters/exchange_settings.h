#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// How a field of the parameters window shows and stores its column.
enum class ParamKind {
    Text,         // text box; empty stores NULL
    Upper,        // text box turning typed letters to upper case; empty stores NULL
    Number,       // the number the text begins with (0 when none); an empty box leaves the column as stored
    TypedNumber,  // the number as typed; empty stores NULL, a text the database cannot read is refused by it
    DateText,     // dd-mm-yyyy typed; empty stores NULL
    Picker,       // date box read as a date; no date stores NULL
    List,         // drop-down list to pick from; nothing chosen stores NULL
    TypedList,    // drop-down list that also takes typed text
};

// Where Save writes a field.
enum class ParamTarget {
    ChosenRow,  // the PARA row of the exchange shown
    EveryRow,   // every PARA row: firm-wide settings
    Switches,   // the one PARAMETERS row
};

struct ParamField {
    int tab;          // 0 to 3: "Parameter Group1" to "Parameter Group4"
    QString caption;
    QString control;  // the box's objectName
    QString column;   // of PARA, or of PARAMETERS for ParamTarget::Switches
    ParamKind kind;
    ParamTarget target;
    int maxLength = 0;  // the most characters the box takes: its column's width; 0 for numbers, dates and lists
    QStringList items;  // lists
    QString nullShows;  // what a list shows for a NULL; empty: nothing chosen
    bool keepWhenEmpty = false;  // an empty field leaves the column as stored
    bool emptyOnlyWhenNull = false;  // date boxes that may be left without a date only while their column is NULL
};

// The fields of the parameters window, tab by tab, top to bottom and left to right.
const std::vector<ParamField>& paramFields();
const ParamField* paramField(const QString& control);
QStringList paramTabCaptions();

// What the fields hold, by control name: texts of boxes and lists, dates of pickers (invalid: no date).
struct ParamValues {
    QHash<QString, QString> texts;
    QHash<QString, QDate> dates;

    QString text(const QString& control) const { return texts.value(control); }
    QDate date(const QString& control) const { return dates.value(control); }
    // Every PARA row as the exchange's row was loaded, digested (LoadExchangeSettings): a save of values loaded
    // before another workstation changed a row (its lock date, or a field the save writes into every row) is
    // refused, rather than putting the loaded values back.
    std::optional<QString> shown;
};

// The PARA row of the exchange as the window shows it (NULLs as their fields show them); nullopt when the
// exchange has no row. When the exchange has several rows, the one stored first is shown.
std::optional<ParamValues> LoadExchangeSettings(Session& s, const QString& exchange);

// The switches of PARAMETERS as the window shows them; nullopt when the table has no row.
std::optional<ParamValues> LoadFirmSwitches(Session& s);

struct ParamSaveOutcome {
    bool saved = false;
    QString focusControl;  // the field to bring forward after a refusal; empty for none
    QString shown;         // after a save: the PARA rows as it left them, digested, for the next save
};

// The save of the parameters window: its checks in order (the first that fails shows its message and nothing
// is written), then the chosen exchange's row, every row and PARAMETERS in one transaction, then
// "Parameters successfully updated". Nothing is written either when the exchange has no row or PARAMETERS
// has none. A refused statement raises DbError, with nothing written.
ParamSaveOutcome SaveParameters(Session& s, const QString& exchange, const ParamValues& values);

// The posting switches of PARAMETERS as the posting parameters window shows them.
struct PostingSwitches {
    QString newBillStamp;  // NEWBILL_STAMP, "N" when NULL
    QString turnTaxOnExp;  // TURNTAXONEXP, "Y" when NULL
    // The row's digest as loaded (RowsDigest); a save with it refuses a row changed since.
    std::optional<QString> shown{};
};
// nullopt when PARAMETERS has no row.
std::optional<PostingSwitches> LoadPostingSwitches(Session& s);
// Reads the row for update and writes both switches back (an empty choice stores NULL) in one transaction,
// then "Parameters Updated Successfully"; false, with a message and nothing written, when the table has no row or
// has changed since it was loaded. The row's digest as saved, for the next save; none when nothing was saved.
std::optional<QString> SavePostingSwitches(Session& s, const PostingSwitches& switches);

// The message shown when the PARAMETERS row is missing.
QString missingSwitchesRowMessage();

}  // namespace tarvex
