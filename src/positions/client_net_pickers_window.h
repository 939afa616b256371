#pragma once

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tarvex {

class Session;

// The client-net windows' help buttons: Symbol Help over the exchange box's exchange (every exchange for "All")
// into the symbol box, Client Help into the client box.
void connectClientNetPickers(Session& s, QWidget* window, QComboBox* exchange, QPushButton* symbolHelp,
                             QLineEdit* symbol, QPushButton* clientHelp, QLineEdit* client);

}  // namespace tarvex
