#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvex {

class Session;

// One posted bill of a client, opened from the ledger with its four members set, shown once it opens.
class clfinled_MTMEXP : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString V_Exch MEMBER V_Exch)
    Q_PROPERTY(QString v_client MEMBER v_client)
    Q_PROPERTY(QString V_billno MEMBER V_billno)
    Q_PROPERTY(QString v_BillDate MEMBER v_BillDate)
public:
    explicit clfinled_MTMEXP(Session& s, QWidget* parent = nullptr);

    QString V_Exch, v_client, V_billno, v_BillDate;

    // Fills the grid and the boxes for the bill.
    void ShowClientBill(const QString& exchange, const QString& billDate, const QString& billNo, const QString& client);

    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text12;
    QLineEdit *Text5, *Text6, *Text7, *Text8, *Text9, *Text10, *Text11, *Text13, *Text14, *Text15, *Text16, *Text17,
        *Text18, *Text19, *Text20, *Text21, *Text22, *Text23;
    QLabel *Label20, *Label21, *Label22;
    QTableWidget* Grid1;
    QPushButton* Command1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();

    Session& s_;
    bool loaded_ = false;
};

}  // namespace tarvex
