#include "prices/symbol_picker_window.h"

namespace tarvex {

namespace {
SymbolPicker& installedPicker() {
    static SymbolPicker picker;
    return picker;
}
}  // namespace

void setSymbolPicker(SymbolPicker picker) { installedPicker() = std::move(picker); }

std::optional<QString> PickSymbol(Session& s, const QString& exchange, QWidget* parent) {
    const SymbolPicker& picker = installedPicker();
    if (!picker) return std::nullopt;
    return picker(s, exchange, parent);
}

}  // namespace tarvex
