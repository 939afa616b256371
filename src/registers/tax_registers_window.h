#pragma once

#include "registers/tax_registers.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tarvex::report {
class ReportViewer;
}

namespace tarvex {

class Session;

// The names a window gives the frame's controls.
struct RegisterControlNames {
    QString from{"Text1"}, to{"Text2"};         // the period boxes (text boxes or date pickers)
    QString exchange{"Combo1"};
    QString picker{"Command1"};                  // when the window has a client range
    QString view{"Command2"}, print{"Command3"}, exportButton{"Command4"}, exit{"Command5"};
    QString viewCaption{"&View"}, printCaption{"&Dos Print"}, exportCaption{"E&xport"}, exitCaption{"&Exit"};
};

// A tax register window: period, exchange, client range, the buttons View, Dos Print, Export and Exit, and the
// register shown in its own viewer or in the shared report window. Each register gives its build.
class TaxRegisterWindow : public QDialog {
    Q_OBJECT
public:
    TaxRegisterWindow(Session& s, const QString& window, const RegisterControlNames& names, QWidget* parent);

    const registers::RegisterFrame& frame;
    QLineEdit* fromBox = nullptr;  // text-box periods
    QLineEdit* toBox = nullptr;
    QDateEdit* fromPicker = nullptr;  // date-picker periods
    QDateEdit* toPicker = nullptr;
    QComboBox* exchangeBox = nullptr;
    QLineEdit* clientFrom = nullptr;  // Text3, Text4 where the window has a client range
    QLineEdit* clientTo = nullptr;
    QPushButton* pickerButton = nullptr;
    QPushButton *viewButton = nullptr, *printButton = nullptr, *exportButton = nullptr, *exitButton = nullptr;
    report::ReportViewer* crv = nullptr;  // the window's own viewer

    void View();
    void DosPrint();
    void Export();
    void pickClient();

    // The period as the boxes hold it now, and its texts as shown.
    Outcome<registers::Period> period() const;
    QString fromText() const;
    QString toText() const;
    registers::ClientRange clients() const;
    registers::Headings headings() const;
    // The last register built.
    const report::Report& shown() const { return shown_; }

protected:
    // The register from the window's inputs; nothing when an input was refused (already said).
    virtual std::optional<report::Report> build() = 0;
    // Builds (showing the register in the own viewer) and writes report.txt; false when it stopped.
    virtual bool exportStep();
    // Ends the constructor: loading (exchanges, the default period), buttons and the viewer below the inputs.
    void finish();
    // A refusal shown, nothing built.
    std::optional<report::Report> refused(const Refusal& refusal);
    // The register of the period the boxes hold (refused when they hold none): its rows for the exchange, the
    // period and the client range, laid out under the headings.
    template <class Request>
    std::optional<report::Report> periodRegister(
        report::ReportTable (*rows)(Session&, const Request&),
        report::Report (*layout)(report::ReportTable, const registers::Headings&));
    bool eventFilter(QObject* watched, QEvent* event) override;

    Session& s_;
    QVBoxLayout* layout_ = nullptr;
    QGridLayout* inputs_ = nullptr;
    int nextRow_ = 0;
    report::Report shown_{};
};

// "Service Tax Liability(Clientwise)": per client, its brokerage and the service tax on it.
class Staxreg : public TaxRegisterWindow {
    Q_OBJECT
public:
    explicit Staxreg(Session& s, QWidget* parent = nullptr);
    void showstaxL() { View(); }

protected:
    std::optional<report::Report> build() override;
};

// "Service Tax Summarized-Date Wise": per day, the totals of the account ETAX.
class staxsm : public TaxRegisterWindow {
    Q_OBJECT
public:
    explicit staxsm(Session& s, QWidget* parent = nullptr);

protected:
    std::optional<report::Report> build() override;
};

// "Service Tax Register": every brokerage line of the clients.
class Staxreg1 : public TaxRegisterWindow {
    Q_OBJECT
public:
    explicit Staxreg1(Session& s, QWidget* parent = nullptr);

protected:
    std::optional<report::Report> build() override;
};

// "Transaction Tax Register": every ledger line carrying transaction tax.
class TurnTaxReg : public TaxRegisterWindow {
    Q_OBJECT
public:
    explicit TurnTaxReg(Session& s, QWidget* parent = nullptr);

protected:
    std::optional<report::Report> build() override;
};

// "Stampduty Register": stamp duty by client or by day, grouped by branch or state.
class StampReg : public TaxRegisterWindow {
    Q_OBJECT
public:
    explicit StampReg(Session& s, QWidget* parent = nullptr);

    QLineEdit* Text1;  // branch
    QRadioButton *Option1, *Option2, *Option3, *Option4, *Option7, *Option8;
    QCheckBox* Check1;

    registers::StampRequest request() const;

protected:
    std::optional<report::Report> build() override;
};

// "Form ST3": the monthly figures of the service tax account for the return.
class FormST3 : public TaxRegisterWindow {
    Q_OBJECT
public:
    explicit FormST3(Session& s, QWidget* parent = nullptr);

    QLineEdit* Text3;  // the registration number

    // View, then report.txt once the report window has closed.
    bool trial_exp();

protected:
    std::optional<report::Report> build() override;
    bool exportStep() override { return trial_exp(); }
};

// "Service Tax Register(New)": the service tax register by date or by client, modeless.
class ServiceTaxRegNew : public TaxRegisterWindow {
    Q_OBJECT
public:
    explicit ServiceTaxRegNew(Session& s, QWidget* parent = nullptr);

    QLineEdit *Text1, *Text5, *Text6;  // client, narration (hidden), sub-branch
    QComboBox* Combo1;                 // branch
    QRadioButton *Option1, *Option2, *Option3, *Option4;
    QCheckBox *Check1, *Check2;

    registers::ServiceTaxRequest request() const;
    void StaxNew_export() { Export(); }

protected:
    std::optional<report::Report> build() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarvex
