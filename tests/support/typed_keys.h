#pragma once

class QWidget;

namespace tarvex::test {

// Enter pressed in a box of a shown window as the user presses it: true when the box took the focus and Enter then
// moved it on, as Tab would. A box that cannot take the focus moves nothing.
bool enterMovesOn(QWidget* box);

}  // namespace tarvex::test
