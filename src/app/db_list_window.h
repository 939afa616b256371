#pragma once

#include "app/company_list.h"
#include "app/startup.h"

#include <QDialog>

#include <vector>

class QTableWidget;
class QPushButton;

namespace tarvex {

class Session;
class ShellView;

// The company list: one row per company and financial year of DBLIST.DBL. Choosing a row connects and runs the
// start-up checks; the dialog is accepted when they succeed.
class DbList : public QDialog {
    Q_OBJECT
public:
    DbList(Session& s, ShellView& view, QWidget* parent = nullptr);

    // False when DBLIST.DBL is missing ("File Not Found." was shown): the program ends.
    bool loaded() const { return loaded_; }
    bool endProgram() const { return endProgram_; }

    // Chooses the current row when the current cell is in the narrow column 1.
    void chooseCurrentRow();

    int ConnectAttempt = 1;
    int DbVersionRequired = kDbVersionRequired;

    QTableWidget* grid() const { return Grid1; }
    CompanyListRow rowAt(int gridRow) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    void Command1_Click();

    Session& s_;
    ShellView& view_;
    QTableWidget* Grid1;
    QPushButton* Command1;
    bool loaded_ = false;
    bool endProgram_ = false;
};

}  // namespace tarvex
