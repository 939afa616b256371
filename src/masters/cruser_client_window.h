#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tarvex {

class Session;

// "(Userid-Client) -> Client  Mapping": maps a terminal's user id and client code to an account, per exchange.
class cruser_client : public QDialog {
    Q_OBJECT
public:
    explicit cruser_client(Session& s, QWidget* parent = nullptr);

    // Refills the list from the exchange, the search option and the search text; the edit boxes stay.
    void ShowDetail();

    void Save();
    void Delete();
    // A click on a cell: a row with a user id fills the three edit boxes; an empty row changes nothing.
    void cellClicked(int row, int column);

private:
    void clearBoxes();
    void openClientHelp();

    Session& s_;
    QComboBox* Combo1;
    QLineEdit* Text1;
    QGroupBox* Frame1;
    QRadioButton *Option1, *Option2;
    QLineEdit *Text2, *Text3, *Text4;
    QPushButton* Command3;
    QTableWidget* Grid1;
    QPushButton *Command1, *Command4, *Command2;
};

}  // namespace tarvex
