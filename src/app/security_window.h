#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tarvex {

class Session;
class WindowRegistry;

// "Security": each user's menu rights, copying them between users, and the way to the user window.
class FrmSecurity : public QDialog {
    Q_OBJECT
public:
    explicit FrmSecurity(Session& s, QWidget* parent = nullptr);

    // Stores the three boxes as the rights of the selected caption for the chosen user.
    void SECUPDATE();

private:
    void buildTree();
    void nodeClicked(QTreeWidgetItem* item);
    void boxClicked(int box);
    void setCopyControlsVisible(bool visible);
    void showCopyControls();
    void copySecurity();
    void openUserWindow();
    void setHeights(int windowTwips, int treeTwips);

    Session& s_;
    QString selectedCaption_;  // the text of the node last clicked; kept when another user is chosen
    QComboBox* CmbUserID;
    QTreeWidget* TrVw;
    QCheckBox* ChkEditDel;
    QCheckBox* ChkViewPrint;
    QCheckBox* ChkFullLock;
    QPushButton* Command3;
    QPushButton* CmdSecurityTransfer;
    QWidget* copyControls_;
    QComboBox* CmbFrom;
    QComboBox* CmbTo;
    QPushButton* CmdOk;
    QPushButton* Command2;
};

}  // namespace tarvex
