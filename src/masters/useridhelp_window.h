#pragma once

#include "common/pick_list_window.h"

#include <QString>

class QComboBox;

namespace tarvex {

class Session;

// "Branch UserId List": the rows of one exchange and record type, searched by user id or pro-client code. It only
// shows rows; nothing is handed back.
class useridhelp : public PickList {
    Q_OBJECT
public:
    // The exchange and the record type ("" for terminal user ids) whose rows are listed.
    useridhelp(Session& s, QString v_ex, QString v_type, QWidget* parent = nullptr);
    explicit useridhelp(Session& s, QWidget* parent = nullptr) : useridhelp(s, {}, {}, parent) {}

    // Runs the list query for the search text and the searched column.
    void ShowList() { refill(); }

protected:
    std::vector<QStringList> listRows(const std::optional<QString>& search) override;

private:
    QString v_ex_;
    QString v_type_;
    QComboBox* Combo1;
};

}  // namespace tarvex
