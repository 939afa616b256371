#pragma once

#include "app/shell_view.h"

namespace tarvex::test {

// A shell that shows nothing: for start-ups whose status bar and firm name a test does not read.
struct QuietView : ShellView {
    void setStatusPanel(int, const QString&) override {}
    void setFirmName(const QString&) override {}
    void setFirmAddress(const QString&) override {}
    void setSupplierVisible(bool) override {}
    void setNotice(const QString&) override {}
    void clearExchanges() override {}
    void addExchanges(const QStringList&) override {}
    void setExchangeText(const QString&) override {}
    void startNoticeTimer() override {}
};

}  // namespace tarvex::test
