#pragma once

#include <QDialog>

class QLineEdit;

namespace tarvex {

class Session;

// "Personal Detail": a client's identity documents, opened by the client master with the code in Text3.
class ClientPersonalDetail : public QDialog {
    Q_OBJECT
public:
    explicit ClientPersonalDetail(Session& s, QWidget* parent = nullptr);

    // Fills the boxes from the row of the code in Text3; nothing when Text3 is empty or the client has no row.
    void ShowData();
    // Save(F9): writes the row, says "Details Successfully Saved" and empties every box.
    void Save();
    // Refresh(F2): empties every box, the code included.
    void Refresh();

    QLineEdit* Text3;  // "Code"

private:
    Session& s_;
    QLineEdit *Text2, *Text8, *Text1, *Text4;   // passport
    QLineEdit *Text9, *Text7, *Text6, *Text5;   // driving licence
    QLineEdit *Text13, *Text12, *Text11;        // voter id
    QLineEdit *Text17, *Text16, *Text15;        // ration card
};

}  // namespace tarvex
