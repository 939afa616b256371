#pragma once

#include <locale.h>

#include <stdexcept>

namespace tarvex {

// The C locale on the calling thread alone while in scope. Once the program has started, the C library follows the
// workstation's locale (Qt sets it so): a library that prints numbers with it, or whose words the program reads, is
// run under this so that what it writes and says is the same on every workstation.
class CLocaleOnThisThread {
public:
    CLocaleOnThisThread() : c_(newlocale(LC_ALL_MASK, "C", locale_t{})) {
        if (!c_) throw std::runtime_error("The C locale is not available.");
        before_ = uselocale(c_);
    }
    ~CLocaleOnThisThread() {
        uselocale(before_);
        freelocale(c_);
    }
    CLocaleOnThisThread(const CLocaleOnThisThread&) = delete;
    CLocaleOnThisThread& operator=(const CLocaleOnThisThread&) = delete;

private:
    locale_t c_;
    locale_t before_ = locale_t{};
};

}  // namespace tarvex
