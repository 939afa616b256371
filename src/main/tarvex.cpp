#include "platform/huge_pages.h"
#include "app/register.h"
#include "app/main_window.h"
#include "platform/session.h"
#include "platform/settings.h"
#include "platform/ui_port.h"
#include "schema/backup.h"

#include <QApplication>

int main(int argc, char** argv) {
    tarvex::UseHugePageHeap(argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarvex");
    tarvex::registerAllWindows();
    // A password file that an export killed with the program left behind.
    tarvex::removeStalePasswordFiles();
    tarvex::WidgetUi ui;
    tarvex::setApplicationUi(&ui);
    tarvex::Session session(ui, tarvex::ProtectedSettings());
    tarvex::Main main(session);
    main.show();
    return app.exec();
}
