#pragma once

class QComboBox;
class QLineEdit;

namespace tarvex {

class Session;

// The pick lists' fillers. Each reads its items before it touches the box, so a failed read leaves the box as it was.

// Empties the box and lists every exchange that has a PARA row. Selects nothing: the caller sets the exchange in use.
void FillExchangeCombo(Session& s, QComboBox* box);
// The same with "All" listed last, for windows that may run over every exchange.
void FillExchangeComboWithAll(Session& s, QComboBox* box);
// The same for a window's opening: a failed read is shown, and the box then lists "All" alone.
void ShowExchangesWithAll(Session& s, QComboBox* box);
// These add to what the box holds: entries a window puts in stay, and a window that fills a box again empties it
// itself first.
void FillBranchCombo(Session& s, QComboBox* box);
void FillSubBranchCombo(Session& s, QComboBox* box);
void FillGroupCombo(Session& s, QComboBox* box);

// True when the box, trimmed, is empty or holds an account's code; otherwise says "Invalid Client Code!" and
// gives the box the focus back. Throws DbError.
bool ClientBoxKnown(Session& s, QLineEdit* box);

}  // namespace tarvex
