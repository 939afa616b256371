#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarvex {

class Session;

// Creates LOGO (one bytea column LOGO) when the schema lacks it.
void EnsureLogoTable(Session& s);

// The whole file as raw bytes; throws std::runtime_error with the file's own error text.
QByteArray ReadPictureFile(const QString& path);

// The import of `FrmLogo`: the file is read before the table is touched, then the table (created when
// missing) is emptied and given one row with the bytes, all in one transaction, so a failed import keeps
// the logo stored before. Throws std::runtime_error (the file) or DbError.
void ImportLogo(Session& s, const QString& path);

// The save of `LogoImp`: the first row's picture is replaced, or a row added when there is none, in one
// transaction. Returns false, changing nothing, when the file does not exist. Throws as ImportLogo.
bool StoreLogo(Session& s, const QString& path);

// The stored picture for the bill reports: the first row's bytes; empty when none is stored or there is no
// table.
QByteArray LoadLogo(Session& s);

// "Logo": imports a picture file as the firm's logo.
class FrmLogo : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogo(Session& s, QWidget* parent = nullptr);

    QLineEdit* Text1;
    QToolButton* Command1;
    QLabel* Picture1;
    QPushButton* Command2;
    QPushButton* Command3;

private:
    void browse();
    void import();

    Session& s_;
};

// "Logo", the second way of storing the picture; nothing in the system opens it.
class LogoImp : public QDialog {
    Q_OBJECT
public:
    explicit LogoImp(Session& s, QWidget* parent = nullptr);

    // Stores the picture named in Text1, as "&Save" does.
    void ADDSIGN();

    QLineEdit* Text1;
    QToolButton* Command1;
    QLabel* Image1;
    QPushButton* Command2;
    QPushButton* Command3;

private:
    void browse();

    Session& s_;
};

}  // namespace tarvex
