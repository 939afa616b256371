#include "schema/trn_brok.h"

#include "platform/session.h"

#include <stdexcept>

namespace tarvex::schema {

namespace {

// The name of the transaction-local switch the trigger function reads.
constexpr const char* kSwitch = "tarvex.trn_brok_off";

}  // namespace

QString trnBrokFunctionStatement() {
    // A 0 price stays 0 when TRADEPRICE is empty: the rule never blanks a value.
    return QString(
               "CREATE OR REPLACE FUNCTION {OWNER}.TRN_BROK_FN() RETURNS trigger LANGUAGE plpgsql AS $$\n"
               "BEGIN\n"
               "    IF current_setting('%1', true) = 'on' THEN\n"
               "        RETURN NEW;\n"
               "    END IF;\n"
               "    IF (NEW.NETPRICE IS NULL OR NEW.NETPRICE = 0) AND NEW.TRADEPRICE IS NOT NULL THEN\n"
               "        NEW.NETPRICE := NEW.TRADEPRICE;\n"
               "    END IF;\n"
               "    RETURN NEW;\n"
               "END\n"
               "$$")
        .arg(kSwitch);
}

QString trnBrokTriggerStatement() {
    return "CREATE OR REPLACE TRIGGER TRN_BROK BEFORE INSERT OR UPDATE ON {OWNER}.COTRNMAST"
           " FOR EACH ROW EXECUTE FUNCTION {OWNER}.TRN_BROK_FN()";
}

const QStringList& trnBrokStatements() {
    static const QStringList statements{trnBrokFunctionStatement(), trnBrokTriggerStatement()};
    return statements;
}

void disableTrnBrokForTransaction(Session& s) {
    // Outside a transaction the setting would either vanish at once or, set for the session, outlive the
    // posting: both would be wrong without a trace.
    if (!s.con3.inTransaction())
        throw std::logic_error("disableTrnBrokForTransaction needs an open transaction on the session's connection");
    s.con3.exec(QString("SELECT set_config('%1', 'on', true)").arg(kSwitch));
}

}  // namespace tarvex::schema
