#pragma once

#include "common/controls_window.h"

class QWidget;

namespace tarvex {

class WindowRegistry;

// Adds the branch, sub-branch and state windows and the small pickers of these masters to the registry:
// "brmaint", "BRHELP", "Statemst", "StateHelp", "subbrmaint", "subbranchhelp", "Warehousehelp", "prochlp",
// "subclienthelp".
void registerBranchWindows(WindowRegistry& registry);

// The shared window parts, under the names these windows have used.
namespace masters {
using tarvex::captionButton;
using tarvex::cellText;
using tarvex::passwordBox;
using tarvex::pickGrid;
using tarvex::pictureButton;
using tarvex::setCell;
using tarvex::textBox;
using tarvex::twips;
using tarvex::TypeLowerCase;
using tarvex::TypeUpperCase;
}  // namespace masters
}  // namespace tarvex
