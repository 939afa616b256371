#pragma once

#include "contract_notes/cont_note.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvex {

class DateBox;
class Session;

namespace report {
class ReportViewer;
}

// "Contract Note": the notes of an exchange and a range of trade dates, by the firm's layout or the exchange's
// design, and the charge for paper notes.
class ContNote : public QDialog {
    Q_OBJECT
public:
    explicit ContNote(Session& s, QWidget* parent = nullptr);

    DateBox *DTP1, *DTP2;
    QComboBox* Combo1;
    QLineEdit* Text1;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5;
    report::ReportViewer* crv;
    QComboBox *Combo2, *Combo4;
    QCheckBox *Check1, *Check2;
    QAction *m_chelp, *m_view, *m_print, *m_export, *m_exit;

    void Form_Load();
    void clienthelp();
    void Command2_Click();  // View
    void Command3_Click();  // Dos Print
    void Command4_Click();  // Export

    contract_notes::NoteSelection selection() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runCommand(contract_notes::NoteCommand command);
    void present(const contract_notes::NoteRunResult& result);

    Session& s_;
};

}  // namespace tarvex
