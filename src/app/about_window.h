#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;

namespace tarvex {

class Session;

// The start-up picture window inside the main window: the firm's logo, name and address, the supplier's label
// and the newest bill-deletion notice.
class FrmAboutNew : public QWidget {
    Q_OBJECT
public:
    explicit FrmAboutNew(QWidget* parent = nullptr);
    void setFirmName(const QString& name);
    void setFirmAddress(const QString& address);
    void setSupplierVisible(bool visible);
    void setNotice(const QString& notice);

private:
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Picture1;
    QLabel* Label4;
};

// "About Tarvex".
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Session& s, QWidget* parent = nullptr);
    void StartSysInfo();

private:
    Session& s_;
};

// "Software Shortcuts": the function keys every window shares.
class FrmShortCuts : public QDialog {
    Q_OBJECT
public:
    explicit FrmShortCuts(QWidget* parent = nullptr);
};

// "Information": the data source, the workstation's address and the program's folder.
class Information : public QDialog {
    Q_OBJECT
public:
    explicit Information(Session& s, QWidget* parent = nullptr);
};

// "Version 1.0.1": the program's major, minor and revision numbers.
QString programVersionText();

}  // namespace tarvex
