#pragma once

#include "accounts/debtors_creditors.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvex {

class Session;

// "Debtors / Creditors List": every account of a sub-group with a balance as on a date, beside its margin.
// The batch export fills a few fields and calls CODC_EXPORT with its own file name.
class codrcrlist : public QDialog {
    Q_OBJECT
public:
    explicit codrcrlist(Session& s, QWidget* parent = nullptr);

    QLineEdit *Text1, *Text2, *Text5;
    QComboBox *Combo1, *Combo2, *Combo3, *Combo4;
    QRadioButton *Option1, *Option2, *Option3, *Option5, *Option6;
    QCheckBox *Check1, *Check2;
    QPushButton *Command1, *Command2, *Command3, *Command4;
    QAction *m_view, *m_print, *m_export, *m_full, *m_exit;

    DrCrFields fields() const;
    // The list from the fields as they stand into the named file (report.txt when empty). Errors are thrown.
    void CODC_EXPORT(const QString& fileName);
    void View();
    void DosPrint();
    void Export();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    // The date boxes taken as leaving them would take them; false after "Invalid Date".
    bool datesRead();

    Session& s_;
};

// Adds the source's items to the target in order, then gives the target the source's text.
void com_ex(QComboBox* target, const QComboBox* source);

}  // namespace tarvex
