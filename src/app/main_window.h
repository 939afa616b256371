#pragma once

#include "app/shell_view.h"
#include "app/sign_in.h"

#include <QMainWindow>
#include <QPointer>

#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QTimer;
class QToolBar;

namespace tarvex {

class FrmAboutNew;
class Session;
struct MenuEntry;

// The main window: the menu, the toolbar with the exchange box, the status bar, the start-up picture window and
// the one-second timer of the bill-deletion notice. It runs the company list, the start-up and the sign-in.
class Main : public QMainWindow, public ShellView {
    Q_OBJECT
public:
    explicit Main(Session& s);

    // ShellView
    void setStatusPanel(int panel, const QString& text) override;
    void setFirmName(const QString& name) override;
    void setFirmAddress(const QString& address) override;
    void setSupplierVisible(bool visible) override;
    void setNotice(const QString& notice) override;
    void clearExchanges() override;
    void addExchanges(const QStringList& exchanges) override;
    void setExchangeText(const QString& exchange) override;
    void startNoticeTimer() override;

    // The company list, the start-up and the sign-in; false when the program must end.
    bool runCompanySelection();
    // What a successful sign-in does to the main window and the log.
    void completeSignIn(const SignInUser& user, const QString& typedId, bool guest);
    // Enables each menu item by the user's rights (and when its window exists), then the toolbar. Throws when the
    // rights cannot be read, and then changes nothing.
    void ApplyMenuRights();
    // "E&xit": sign out and show the company list again.
    void signOut();
    void timerTick();
    void triggerMenuEntry(const MenuEntry& entry);
    void openWindow(const QString& windowName, bool modal);
    static void OpenAndExporeFile(const QString& filepath);

    QAction* menuItem(const QString& name) const;
    QAction* toolbarButton(int index) const;
    QString statusPanel(int panel) const;
    QComboBox* exchangeBox() const { return Combo1; }
    int noticeCountdown() const { return noticeCountdown_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildToolbar();
    void firstActivation();
    void placeStartupPicture();
    void endProgram();
    void security();
    void startUpdation();
    void refreshClientMaster();
    void setToolbarAllowed(bool allowed);
    // Sign-in fails closed: every item and button is disabled until the user's rights have been read; when they
    // cannot be, only "E&xit" and the "&About" menu open.
    void lockMenus();
    void openExitAndAboutOnly();
    // The windows opened beside the menus, closed when their user signs out.
    void closeOpenWindows();

    Session& s_;
    QMdiArea* mdi_;
    FrmAboutNew* about_ = nullptr;
    QTimer* TradeTimer;
    int noticeCountdown_ = 0;
    QToolBar* Toolbar1;
    QComboBox* Combo1;
    QLabel* panels_[4];
    std::vector<QAction*> entryActions_;    // aligned with mainMenu()
    std::vector<QAction*> toolbarActions_;  // aligned with mainToolbar()
    std::vector<QPointer<QWidget>> openWindows_;
    bool toolbarAllowed_ = false;
    bool activated_ = false;
    bool ending_ = false;
};

}  // namespace tarvex
