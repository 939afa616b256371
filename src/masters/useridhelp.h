#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace tarvex {

class Session;

// "Branch UserId List": the rows of one exchange and record type, searched by user id or pro-client code. It only
// shows rows; nothing is handed back.
class useridhelp : public QDialog {
    Q_OBJECT
public:
    // The caller sets the exchange and the record type ("" for terminal user ids) before making the window.
    static inline QString v_ex;
    static inline QString v_type;

    explicit useridhelp(Session& s, QWidget* parent = nullptr);

    // Runs the list query for the search text and the searched column.
    void ShowList();

private:
    Session& s_;
    QLabel* Label1;
    QLineEdit* Text1;
    QComboBox* Combo1;
    QTableWidget* DataGrid1;
};

}  // namespace tarvex
