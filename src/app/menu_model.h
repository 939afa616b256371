#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

enum class OpenMode { Modal, Modeless, Own /* the main window does the work itself */, Nothing };

struct MenuEntry {
    int depth;        // 0: a menu on the bar (or the bar item "E&xit"), 1: its item, 2: item of a sub-menu
    QString caption;  // exactly as written, "&" marks included, trailing blanks included ("Conver Price ")
    QString name;     // the item's name: m_contspec, dpm, menu_masters ...
    QString opens;    // window name (e.g. "contspec", "PARAM1", "FrmSecurity") or empty
    OpenMode mode;
    bool shown;       // false: built hidden
};

// The main window's whole menu in menu order, depth first: each menu on the bar, then its items, the items of a
// sub-menu right after the sub-menu. Captions are stored data (menu rights find their rows by them).
const std::vector<MenuEntry>& mainMenu();

struct ToolbarButton {
    int index;  // 1 to 13
    QString caption;
    QString opens;
    OpenMode mode;
};

// The main toolbar's 13 buttons in order.
const std::vector<ToolbarButton>& mainToolbar();

// Captions of mainMenu() in order.
QStringList mainMenuCaptions();

// The entry with that item name, or nullptr.
const MenuEntry* findMenuEntry(const QString& name);

// The captions from the bar down to the first entry of that caption: the menus above it, then itself. The
// caption alone when the menu has none such.
QStringList menuPathOf(const QString& caption);

class WindowRegistry;

// True when choosing the entry can do what it should: a menu on the bar, an item doing its own work or nothing,
// or one whose window is registered. The main window enables an item only when this and the rights allow it.
bool menuEntryAvailable(const MenuEntry& entry, const WindowRegistry& registry);

}  // namespace tarvex
