#include "brokerage/master_pickers_window.h"

#include "masters/user_id_windows.h"
#include "platform/session.h"
#include "platform/ui_port.h"
#include "platform/window_registry.h"

#include <QDialog>

#include <memory>

namespace tarvex::brokerage {

std::optional<ClientPick> pickClient(Session& s, QWidget* parent) {
    const auto choice = masters::ShowClientHelp(s, parent);
    if (!choice) return std::nullopt;
    return ClientPick{choice->code, choice->name};
}

std::optional<QString> pickSymbol(Session& s, QWidget* parent) {
    std::unique_ptr<QWidget> window(windowRegistry().create("symbolhelp", s, parent));
    auto* picker = qobject_cast<QDialog*>(window.get());
    if (!picker) return std::nullopt;
    s.ui().runModal(*picker);
    return picker->property("V_symbol").toString();
}

}  // namespace tarvex::brokerage
