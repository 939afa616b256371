#include "note_day.h"

#include <QStringList>

namespace tarvex::test {

void insertRow(TestCompany& c, const QString& table, const Values& values) {
    QStringList columns, marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
        columns << column;
        params << value;
        marks << "$" + QString::number(params.size());
    }
    c.db().exec("INSERT INTO " + c.table(table) + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                params);
}

void addClient(TestCompany& c, const QString& code, const QString& contractType, const QString& staxMethod,
               const QString& exchange) {
    insertRow(c, "PARTYMST", {{"PAR_CODE", code}, {"PAR_NAME", "Client " + code}, {"PAR_ADD1", "1 Main Road"},
                              {"PINCODE", "400001"}, {"ITAXNO", "ABCDE1234F"}, {"CONTRACT_TYPE", contractType}});
    if (!staxMethod.isEmpty())
        insertRow(c, "PARTYMST_FIXES", {{"PARTY_CD", code}, {"EXCHANGE", exchange}, {"STAXMETHOD", staxMethod}});
}

void addTrade(TestCompany& c, const NoteTrade& t) {
    insertRow(c, "COTRNMAST",
              {{"EXCHANGE", t.exchange}, {"TRADE_DATE", t.day}, {"CLIENTCODE", t.client}, {"TRADESTATUS", t.status},
               {"ORDERNO", "1001"}, {"TRADENO", "5001"}, {"TRADE_TIME", t.time}, {"SECURITYNAME", t.contract},
               {"TRN_QTY", t.qty}, {"TRADEPRICE", t.price}, {"MULTIPLIER", t.multiplier}, {"TRN_BROK", t.brok},
               {"NETPRICE", t.price}});
}

void addBill(TestCompany& c, const QString& client, const QDate& day, const QString& billType,
             const QString& exchange) {
    insertRow(c, "COBILL", {{"BDATE", day}, {"CLIENTID", client}, {"EXCHANGE", exchange}, {"BILLTYPE", billType},
                            {"BILLNO", billType + "/" + client}, {"STAX", "1.11"}, {"NSETAX", "2.22"},
                            {"STAX_TURN", "0.33"}, {"STAMP", "4.44"}, {"STAX_STAMP", "0.55"}});
}

void addContract(TestCompany& c, const QString& name, const QString& exchange) {
    insertRow(c, "COCONTRACTS", {{"EXCHANGE", exchange}, {"CONTNAME", name}, {"QTY", "100"}, {"PRICEUNIT", "10"}});
}

}  // namespace tarvex::test
