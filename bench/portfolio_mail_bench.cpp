// The portfolio's E-Mail: 10,000 clients (by default) on MCX who all take mail, with 1,000,000 legs (by default)
// of 40 open contracts traded over the three weeks before the On date, each client mailed its own portfolio by
// the window's E-Mail; beside it a bare \copy, through psql, of the positions summed per client and contract.
// Each runs twice and keeps its quicker run; every client's mail must be in the spool.
//
// Run against the test cluster, as scripts/bench prepares it:
//   portfolio_mail_bench [legs] [clients]
#include "platform/mail_port.h"
#include "positions/portfolio_window.h"
#include "portfolio_book.h"
#include "psql.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>

using namespace tarvex;
using test::TestCompany;

int main(int argc, char** argv) {
    return bench::runBench(argc, argv, [&]() -> int {
        bench::PortfolioBench book(argc, argv);
        TestCompany& company = book.company;
        bench::Psql psql(company, company.session().settings());
        company.session().exchange = "MCX";

        const bench::Figures f = bench::bestOf(2, [&](bench::Quickest& work, bench::Quickest& bare) {
            QTemporaryDir spool;
            auto before = setDefaultMailPort(std::make_unique<SpoolMailPort>(spool.path()));
            frmportfolio w(company.session());
            w.Combo1->setCurrentText("MCX");
            w.Text1->setText("24-06-2024");
            w.Text3->setText("24-06-2024");
            company.ui().clear();
            work.time([&] { w.Command7->click(); });
            setDefaultMailPort(std::move(before));
            const auto spooled = QDir(spool.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (spooled != book.clients || company.ui().texts() != QStringList{"Report Emailed Successfully"})
                throw std::runtime_error(std::to_string(spooled) + " mails in the spool: " +
                                         company.ui().texts().join("; ").toStdString());

            bare.time([&] {
                psql.run("\\copy (SELECT CLIENTCODE, SECURITYNAME, sum(TRN_QTY) FROM " + company.table("COTRNMAST") +
                         " WHERE EXCHANGE = 'MCX' AND TRADE_DATE <= DATE '2024-06-24' AND EXPIRYDATE >= DATE '2024-06-24'"
                         " GROUP BY 1, 2 HAVING sum(TRN_QTY) <> 0 ORDER BY 1, 2) TO '/dev/null'");
            });
        });
        return book.end("portfolio-mail", "each mailed its portfolio", f);
    });
}
