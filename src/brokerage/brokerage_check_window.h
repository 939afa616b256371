#pragma once

#include "brokerage/brokerage_check.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// "Brokerage Check ": lists the rows of the caller's query (an account code and a reason) and lets the user close
// it or answer "Continue".
class brokcheck : public QDialog {
    Q_OBJECT
public:
    explicit brokcheck(Session& s, QWidget* parent = nullptr);

    CheckQuery StrCheck;    // set by the caller before Load
    bool ContFlag = false;  // true when "Continue" was pressed during this showing

    // Runs StrCheck into the grid; a failing query throws DbError to the caller.
    void Load();
    int rowCount() const;

private:
    Session& s_;
    QTableWidget* Grid1;
    QPushButton *Command1, *Command4;
};

// Shows brokcheck modally with the query's rows when there are any, and returns ContFlag (false when nothing was
// listed). A failing query throws DbError.
bool ShowBrokerageCheck(Session& s, QWidget* parent, const CheckQuery& query);

}  // namespace tarvex
