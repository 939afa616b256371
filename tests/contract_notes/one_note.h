#pragma once

#include "contract_notes/firm_note_run.h"
#include "firm_fixture.h"

#include <QStringList>

#include <vector>

namespace tarvex::test {

// One note of C001 on the note day with `trades` trades a minute apart, and its bill when asked.
void buildOneNote(TestCompany& c, int trades, bool bill);

// A trade of C002 on the note day whose contract (26 characters) and order number (12) are longer than most
// fields take.
void addLongNamedTrade(TestCompany& c);

// The bill columns a layout's charges lines print, sorted, beside its deducted ones sorted.
QStringList printedCharges(const contract_notes::FirmNoteLayout& layout);
QStringList deductedCharges(const contract_notes::FirmNoteLayout& layout);

// A condensed file without its characters 15 and 18 around it.
QByteArray withoutCondensedCodes(const QByteArray& text);
// Lines of each page (form-feed lines apart).
std::vector<int> pageLineCounts(const QByteArray& text);

}  // namespace tarvex::test
