-- A day of MCX positions with their risk parameters and benefit pairs, for "Span Calculation ( MCX )" as on
-- 05-01-2010, in a company made by tarvex-admin create-company:
--   psql -v owner=OWNER -f examples/margins/mcx_span_seed.sql
-- Run again, it adds nothing twice.

INSERT INTO :owner.PARTYMST (PAR_CODE, PAR_NAME)
SELECT code, name FROM (VALUES ('MC1', 'MCX client one'), ('MC2', 'MCX client two'), ('MC3', 'MCX client three')) v(code, name)
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST p WHERE p.PAR_CODE = v.code);

-- Contracts with their lots: GOLD of 10 units, GOLDM and SILVER of 1, SILVERM of 5.
INSERT INTO :owner.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, MKTLOT)
SELECT 'MCX', name, 'FUTCOM', symbol, expiry, 0, lot
FROM (VALUES ('GOLD10FEB', 'GOLD', date '2010-02-19', 10), ('GOLD10MAR', 'GOLD', date '2010-03-19', 10),
             ('GOLDM10FEB', 'GOLDM', date '2010-02-19', 1), ('SILVER10MAR', 'SILVER', date '2010-03-19', 1),
             ('SILVERM10MAR', 'SILVERM', date '2010-03-19', 5)) v(name, symbol, expiry, lot)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COCONTRACTS c WHERE c.EXCHANGE = 'MCX' AND c.CONTNAME = v.name);

-- GOLDM earns a benefit against GOLD at ten lots to one, SILVERM against SILVER at three to one.
INSERT INTO :owner.MARGINBENMST (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2)
SELECT 'MCX', s1, 1, s2, r2 FROM (VALUES ('GOLD', 'GOLDM', 10), ('SILVER', 'SILVERM', 3)) v(s1, s2, r2)
WHERE NOT EXISTS (SELECT 1 FROM :owner.MARGINBENMST m WHERE m.SYMBOL1 = v.s1 AND m.SYMBOL2 = v.s2);

-- Risk arrays of one lot per symbol and month (a positive value a loss of a long lot), the spread rates, and an
-- older day's GOLD parameters that the calculation passes over.
INSERT INTO :owner.REPCAT$_PARAM_FILE_MCX (EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, EXPDATE, PRICE,
    PARA01, PARA02, PARA03, PARA04, PARA05, PARA06, PARA07, PARA08, PARA09, PARA10, PARA11, PARA12, PARA13, PARA14,
    PARA15, PARA16, SPREADVAL, STRIKEPRICE, CALLPUTFLAG)
SELECT 'MCX', wdate, symbol, 'C', 'FUT', expiry, 0, base * -7, base * -6, base * -5, base * -4, base * -3, base * -2,
       base * -1, 0, base, base * 2, base * 3, base * 4, base * 5, base * 6, base * 7, base * 8, NULL, 0, NULL
FROM (VALUES (date '2010-01-05', 'GOLD', date '2010-02-19', 100), (date '2010-01-05', 'GOLD', date '2010-03-19', 110),
             (date '2010-01-04', 'GOLD', date '2010-02-19', 999), (date '2010-01-05', 'GOLDM', date '2010-02-19', 10),
             (date '2010-01-05', 'SILVER', date '2010-03-19', 40), (date '2010-01-05', 'SILVERM', date '2010-03-19', 9))
     v(wdate, symbol, expiry, base)
WHERE NOT EXISTS (SELECT 1 FROM :owner.REPCAT$_PARAM_FILE_MCX r WHERE r.SYMBOL = v.symbol AND r.EXPDATE = v.expiry
                  AND r.WDATE = v.wdate AND r.INSTRUMENT_TYPE = 'C');
INSERT INTO :owner.REPCAT$_PARAM_FILE_MCX (EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, SPREADVAL)
SELECT 'MCX', date '2010-01-05', symbol, 'S', 'FUT', rate FROM (VALUES ('GOLD', 250), ('SILVER', 120.5)) v(symbol, rate)
WHERE NOT EXISTS (SELECT 1 FROM :owner.REPCAT$_PARAM_FILE_MCX r WHERE r.SYMBOL = v.symbol AND r.INSTRUMENT_TYPE = 'S');

-- Open positions: MC1 long 3 GOLD in February, short 2 in March and short 10 GOLDM (an exact pair); MC2 long 25
-- GOLD units (3 lots) against short 25 GOLDM (a part offset); MC3 long 4 SILVER against short 9 SILVERM.
INSERT INTO :owner.COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,
    SECURITYNAME, TRN_QTY, TRADESTATUS)
SELECT date '2010-01-05', 'MCX', client, 'FUTCOM', symbol, expiry, 0, name, qty, '11'
FROM (VALUES ('MC1', 'GOLD', date '2010-02-19', 'GOLD10FEB', 30), ('MC1', 'GOLD', date '2010-03-19', 'GOLD10MAR', -20),
             ('MC1', 'GOLDM', date '2010-02-19', 'GOLDM10FEB', -10), ('MC2', 'GOLD', date '2010-02-19', 'GOLD10FEB', 25),
             ('MC2', 'GOLDM', date '2010-02-19', 'GOLDM10FEB', -25), ('MC3', 'SILVER', date '2010-03-19', 'SILVER10MAR', 4),
             ('MC3', 'SILVERM', date '2010-03-19', 'SILVERM10MAR', -45)) v(client, symbol, expiry, name, qty)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COTRNMAST t WHERE t.EXCHANGE = 'MCX' AND t.CLIENTCODE = v.client
                  AND t.SECURITYNAME = v.name AND t.TRADE_DATE = date '2010-01-05');
