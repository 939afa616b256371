#pragma once

#include "platform/print_route.h"
#include "platform/report/report_layout.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Branch ID Details": the list of every terminal user id row with its account's name, viewed or printed.
class CRUSER_PRINT : public QDialog {
    Q_OBJECT
public:
    explicit CRUSER_PRINT(Session& s, QWidget* parent = nullptr);

    // Builds the report from the rows as they are now, under the hourglass.
    report::Report ShowUserIDRep();
    // Builds the report and writes it as paginated text to report.txt in the program's folder.
    void useridExport();

    // "View(F11)": the report in the shared report window.
    void View();
    // "Dos Print": the text export, then print.sh from the program's folder, without waiting. What was started.
    StartResult DosPrint();

private:
    Session& s_;
    QPushButton *Command2, *Command3, *Command4;
    QRadioButton *Option1, *Option2, *Option3, *Option4, *Option5;
    QLabel* Label1;
    QLineEdit *Text1, *Text2;
    QPushButton* Command1;
};

}  // namespace tarvex
