#pragma once

#include "platform/db.h"
#include "trades/import_run.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QThread;

namespace tarvex {

class Session;

// "Daily Trade Import": the exchange, date, file and file type of a run, handed to the reader the dispatch names.
// The run has its own thread and connection; "Cancel" rolls it back.
class tradeimp : public QDialog {
    Q_OBJECT
public:
    explicit tradeimp(Session& s, QWidget* parent = nullptr);
    ~tradeimp() override;

    // How the run's thread connects; by default as the session's own account to the same data source.
    void setConnectionOpener(std::function<Db()> opener) { openConnection_ = std::move(opener); }
    void setBrokeragePricer(trades::BrokeragePricer pricer) { pricer_ = std::move(pricer); }

    void Proceed();                  // Command2 "&Proceed"
    void Browse();                   // Command1
    bool running() const { return worker_ != nullptr; }
    QString fileTypeChosen() const;  // the caption of the chosen "File Type" option

signals:
    void importFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void load();
    void exchangeChosen();
    void leaveExchange();
    void fileTypeClicked(QRadioButton* option);
    bool validClientBox(QLineEdit* box);
    void finish(const trades::ImportResult& result);
    void listDisabledClients(const QStringList& codes);
    void listMissingContracts(const std::vector<trades::ImportResult::MissingContract>& contracts);
    QString paraValue(const QString& exchange, const QString& column);

    Session& s_;
    std::function<Db()> openConnection_;
    trades::BrokeragePricer pricer_;
    QComboBox* Combo1;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QLabel* Label8;
    QLabel* Label4;  // "Imp. Records", or the count of lines a reader shows
    QPushButton *Command1, *Command2, *Command3, *CancelButton;
    QRadioButton *Option1, *Option2;
    std::vector<QRadioButton*> fileTypes_;  // Option3 .. Option21
    QString filledFor_;  // the exchange whose parameters the pro and exchange codes show
    QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5;
    QTableWidget *grid1, *grid2;
    QProgressBar* progressBar;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancel_{false};
};

}  // namespace tarvex
