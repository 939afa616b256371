#include "platform/heap_settings.h"
#include "app/register.h"
#include "app/main_window.h"
#include "platform/session.h"
#include "platform/settings.h"
#include "platform/ui_port.h"
#include "schema/backup.h"

#include "common/failures.h"

#include <QApplication>

namespace {

// Whatever a window's handler throws is shown and the program goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    tarvex::Session* session = nullptr;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!session) return QApplication::notify(receiver, event);
        return tarvex::DeliverShowingFailure(*session, [&] { return QApplication::notify(receiver, event); });
    }
};

}  // namespace

int main(int argc, char** argv) {
    tarvex::SetUpHeap(argv);
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName("Tarvex");
    tarvex::registerAllWindows();
    // A password file that an export killed with the program left behind.
    tarvex::removeStalePasswordFiles();
    tarvex::WidgetUi ui;
    tarvex::setApplicationUi(&ui);
    tarvex::Session session(ui, tarvex::ProtectedSettings());
    app.session = &session;
    tarvex::Main main(session);
    main.show();
    const int code = app.exec();
    app.session = nullptr;  // the windows close after this, without the session's box
    return code;
}
