#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

// The items of a yes/no list box, and the values a yes/no column takes.
inline const QStringList kYesNo{"Y", "N"};

// What kind of box a field of a master window is.
enum class FieldKind {
    Text,       // text box
    Number,     // text box whose text the work functions read as a number
    Password,   // text box showing "*" for each character
    Date,       // the date box: dd-mm-yyyy, typed as ddmmyy or ddmmyyyy
    List,       // drop-down list to pick from
    TypedList,  // drop-down list that also takes typed text
    Check,      // tick box: "Y" ticked, "N" not
};

// How typed letters arrive; text the program puts into a box stays as it is.
enum class LetterCase { AsTyped, Upper, Lower };

// One field of a master window: the box, where its value lives and how it takes typing.
struct MasterField {
    QString caption{};   // the label beside the box; a check box's own caption
    QString control{};   // the box's objectName
    QString column{};    // TABLE.COLUMN the field holds; empty for a box that holds no column
    FieldKind kind = FieldKind::Text;
    int width = 0;     // the most characters the box takes: the column's width; 0 for no limit
    LetterCase letters = LetterCase::AsTyped;
    bool key = false;  // leaving the box runs the window's look-up
    QStringList items{};  // of a list
    bool enterMovesOn = true;  // Enter moves to the next field, as Tab does
    bool readOnly = false;     // filled by the window only
    bool hidden = false;       // carried, never shown
    QString frame{};     // caption of the frame the field stands in; empty for none
    QString page{};      // caption of the tab page the field stands on; empty when the window has no pages
    bool besidePrevious = false;  // stands in the previous field's row, its caption between the two boxes
};

// What the boxes hold, by control name.
using FieldValues = QHash<QString, QString>;

// A field and the member of the window's record that holds its text.
template <class Record>
struct RecordField {
    MasterField field{};
    QString Record::*member = nullptr;  // nullptr: a box the record does not hold
};

template <class Record>
std::vector<MasterField> fieldsOf(const std::vector<RecordField<Record>>& fields) {
    std::vector<MasterField> out;
    out.reserve(fields.size());
    for (const RecordField<Record>& f : fields) out.push_back(f.field);
    return out;
}

template <class Record>
FieldValues valuesOf(const std::vector<RecordField<Record>>& fields, const Record& record) {
    FieldValues out;
    for (const RecordField<Record>& f : fields)
        if (f.member) out.insert(f.field.control, record.*(f.member));
    return out;
}

// Copies the values the table binds into the record; members without a value keep theirs.
template <class Record>
void readValues(const std::vector<RecordField<Record>>& fields, const FieldValues& values, Record& record) {
    for (const RecordField<Record>& f : fields)
        if (f.member && values.contains(f.field.control)) record.*(f.member) = values.value(f.field.control);
}

}  // namespace tarvex
