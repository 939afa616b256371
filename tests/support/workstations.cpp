#include "support/workstations.h"

#include "platform/db.h"
#include "support/scripted_ui.h"

#include <mutex>
#include <thread>

namespace tarvex::test {

std::vector<std::string> runOnWorkstationsAtOnce(TestCompany& c, int count, const QString& name,
                                                 const std::function<void(Session&, int)>& work) {
    std::mutex lock;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int w = 0; w < count; ++w) {
        threads.emplace_back([&, w] {
            ScriptedUi ui;
            Session s(ui, c.session().settings());
            s.USER = c.owner();
            try {
                s.con3 = c.openSecondConnection(uniqueName(name));
                work(s, w);
            } catch (const DbError& e) {
                const std::lock_guard<std::mutex> g(lock);
                failures.push_back(e.text().toStdString());
            }
            s.con3.close();
        });
    }
    for (std::thread& t : threads) t.join();
    return failures;
}

}  // namespace tarvex::test
