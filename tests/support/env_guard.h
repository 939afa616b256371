#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tarvex::test {

// Puts an environment variable back as it was (or unset) when the test ends.
struct EnvGuard {
    QByteArray name;
    QByteArray old;
    bool had;
    explicit EnvGuard(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard() {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

}  // namespace tarvex::test
