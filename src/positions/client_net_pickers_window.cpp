/*
 * Wires two help buttons, each opening its picker over the window and writing the choice into a
 * text box; a picker that returns nothing leaves the box as it was.
 */
#include "positions/client_net_pickers_window.h"

#include "common/lookups.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_pickers_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tarvex {

void connectClientNetPickers(Session& s, QWidget* window, QComboBox* exchange, QPushButton* symbolHelp,
                             QLineEdit* symbol, QPushButton* clientHelp, QLineEdit* client) {
    // The window is the connection's context, so Qt drops the lambda with it; the session is held
    // by reference and must outlive the window.
    QObject::connect(symbolHelp, &QPushButton::clicked, window, [&s, window, exchange, symbol] {
        const QString code = exchange->currentText() == kAllExchanges ? QString() : exchange->currentText();
        if (const std::optional<QString> chosen = PickSymbol(s, code, window)) symbol->setText(*chosen);
    });
    QObject::connect(clientHelp, &QPushButton::clicked, window, [&s, window, client] {
        if (const std::optional<ClientChoice> choice = PickClient(s, window)) client->setText(choice->v_client);
    });
}

}  // namespace tarvex
