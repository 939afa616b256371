#pragma once

#include "common/pick_list_window.h"

#include <QString>

#include <optional>

class QLineEdit;

namespace tarvex {

class Session;

struct ClientChoice {
    QString v_client;  // account code
    QString v_clname;  // account name
    bool operator==(const ClientChoice&) const = default;
};

// "Client List": the accounts of PARTYMST by code, narrowed by the beginning of a code or name. A click in a row,
// or Enter in its code, chooses it.
class clienthelp : public PickList {
    Q_OBJECT
public:
    explicit clienthelp(Session& s, QWidget* parent = nullptr);

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Opens "Client List" modally. The chosen account, also kept in s.picks.clienthelp; nothing when it was closed
// without a choice, which leaves the kept choice as it was.
std::optional<ClientChoice> PickClient(Session& s, QWidget* parent = nullptr);
// "Client Help" for a range of accounts: the chosen code into both boxes, both emptied when the list was closed
// without a choice. A failure is shown.
void PickClientRange(Session& s, QWidget* parent, QLineEdit* first, QLineEdit* last);

}  // namespace tarvex
