#pragma once

#include <QString>
#include <QStringList>

namespace tarvex {

// What the start-up and sign-in show on the main window: its status bar, the start-up picture window's labels,
// the toolbar's exchange box and the notice timer. The main window implements it; tests record it.
class ShellView {
public:
    virtual ~ShellView() = default;
    virtual void setStatusPanel(int panel, const QString& text) = 0;  // panels 1 to 4
    virtual void setFirmName(const QString& name) = 0;
    virtual void setFirmAddress(const QString& address) = 0;
    virtual void setSupplierVisible(bool visible) = 0;
    virtual void setNotice(const QString& notice) = 0;  // panel 4 and the start-up picture window
    virtual void clearExchanges() = 0;
    virtual void addExchanges(const QStringList& exchanges) = 0;
    virtual void setExchangeText(const QString& exchange) = 0;
    virtual void startNoticeTimer() = 0;
};

}  // namespace tarvex
