#pragma once

#include "contract_notes/firm_note_run.h"
#include "note_day.h"

#include <QStringList>

#include <vector>

namespace tarvex::test {

// The two note days of the firm fixture on MCX.
inline const contract_notes::NoteSelection kFixtureDays{.exchange = "MCX", .from = kNoteDay, .to = kNextDay};

// A bill whose nine charges are distinct powers of two, so a net names the charges it deducts.
inline const Values kEveryCharge = {{"STAX", "1"},        {"NSETAX", "2"},          {"STAX_TURN", "4"},
                                    {"STAMP", "8"},       {"STAX_STAMP", "16"},     {"TOTMINBROK", "32"},
                                    {"STAX_TOTMINBROK", "64"}, {"TAX1", "128"},     {"STAX_TAX1", "256"}};

// The bill columns a layout's charges lines print, sorted, beside its deducted ones sorted.
QStringList printedCharges(const contract_notes::FirmNoteLayout& layout);
QStringList deductedCharges(const contract_notes::FirmNoteLayout& layout);

// The text right-aligned in the width, blanks before it.
QByteArray rightIn(const QByteArray& text, int width);
// The report text the last run wrote (report.txt), empty when there is none.
QByteArray reportText();
// A condensed file without its characters 15 and 18 around it.
QByteArray withoutCondensedCodes(const QByteArray& text);
// Lines of each page (form-feed lines apart).
std::vector<int> pageLineCounts(const QByteArray& text);

}  // namespace tarvex::test
