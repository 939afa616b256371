#pragma once

#include <QWidget>

#include <gtest/gtest.h>

namespace tarvex::test {

// The window's child of the type and name; a failed check when there is none.
template <typename T>
T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace tarvex::test
