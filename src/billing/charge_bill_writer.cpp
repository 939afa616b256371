#include "billing/charge_bill_writer.h"

#include "accounts/postings.h"

namespace tarvex::billing {

namespace {

BillRow billRowOf(const charges::ChargeBill& b) {
    BillRow r;
    r.BDATE = b.BDATE;
    r.CLIENTID = b.CLIENTID;
    r.BILLNO = b.BILLNO;
    r.EXCHANGE = b.EXCHANGE;
    r.BILLTYPE = b.BILLTYPE;
    r.BILLDATE = b.BILLDATE;
    r.STAX = b.STAX;
    r.NSETAX = b.NSETAX;
    r.GROSSAMT = b.GROSSAMT;
    r.BROK = b.BROK;
    r.STAMP = b.STAMP;
    r.STAX_TURN = b.STAX_TURN;
    r.STAX_STAMP = b.STAX_STAMP;
    r.TAX1 = b.TAX1;
    r.STAX_TAX1 = b.STAX_TAX1;
    r.POSTCHRG = b.POSTCHRG;
    return r;
}

charges::BillWriter writerOf(bool withNetAmount) {
    return [withNetAmount](Session& s, const std::vector<charges::ChargeBill>& bills) {
        std::vector<BillRow> rows;
        rows.reserve(bills.size());
        for (const charges::ChargeBill& b : bills) {
            BillRow r = billRowOf(b);
            if (withNetAmount)
                r.NETAMT = b.GROSSAMT - (b.STAX + b.BROK + b.NSETAX + b.STAMP + b.STAX_TURN + b.STAX_STAMP + b.TAX1 +
                                         b.STAX_TAX1 + b.POSTCHRG);
            rows.push_back(std::move(r));
        }
        postBills(s, rows);
    };
}

}  // namespace

charges::BillWriter chargeBillWriter() { return writerOf(false); }

charges::BillWriter postedBillWriter() { return writerOf(true); }

}  // namespace tarvex::billing
