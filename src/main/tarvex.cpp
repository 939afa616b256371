#include "app/register.h"
#include "app/main_window.h"
#include "platform/session.h"
#include "platform/settings.h"
#include "platform/ui_port.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarvex");
    tarvex::registerAllWindows();
    tarvex::WidgetUi ui;
    tarvex::Session session(ui, tarvex::ProtectedSettings());
    tarvex::Main main(session);
    main.show();
    return app.exec();
}
