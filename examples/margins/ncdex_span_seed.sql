-- NCDEX risk parameters of 05-01-2010 with the masters and trades to try "SPAN Margin" and "Symbol Wise Margin"
-- on them, for a company made by tarvex-admin create-company (no part of the program fills the risk table):
--   psql -v owner=OWNER -f examples/margins/ncdex_span_seed.sql
-- Then "SPAN Margin" for client SP1 as on 05-01-2010, and "Symbol Wise Margin" with the exchange NCDEX; run after
-- examples/margins/mcx_span_seed.sql, its last part gives that day's MCX symbols what the margin per lot needs.
-- Running it again adds nothing.

-- A symbol's rows: futures risk arrays per month (INSTRUMENT_TYPE empty, PRICE 0), the month's price rows ("C",
-- which also carry the scenarios of one unit for the margin per lot), the symbol's price ("OPT", no expiry), an
-- option series, the short option minimum ("S", "OPT") and the calendar spread rate ("S", "FUT").
INSERT INTO system.REPCAT$_PARAM_FILE (EXCHANGE, WDATE, SYMBOL, INDEXTYPE, INSTRUMENT_TYPE, EXPDATE, PRICE, PARA01,
                                       PARA02, PARA03, PARA04, PARA05, PARA06, PARA07, PARA08, PARA09, PARA10, PARA11,
                                       PARA12, PARA13, PARA14, PARA15, PARA16, SPREADVAL, DELTA, STRIKEPRICE, CALLPUTFLAG)
SELECT 'NCDEX', DATE '2010-01-05', v.* FROM (VALUES
    ('SYSOYA', 'FUT', NULL, DATE '2010-01-20', 0, 12, 18, 6, -6, 24, 30, -12, -18, 9, 15, -3, -9, 27, 33, 4, -4, NULL::numeric, NULL::numeric, NULL::numeric, NULL),
    ('SYSOYA', 'FUT', NULL, DATE '2010-02-20', 0, 14, 20, 7, -7, 26, 32, -14, -20, 10, 16, -4, -10, 29, 35, 5, -5, NULL, NULL, NULL, NULL),
    ('SYSOYA', 'FUT', 'C', DATE '2010-01-20', 2150, 12, 18, 6, -6, 24, 30, -12, -18, 9, 15, -3, -9, 27, 33, 4, -4, NULL, NULL, NULL, NULL),
    ('SYSOYA', 'FUT', 'C', DATE '2010-02-20', 2175, 14, 20, 7, -7, 26, 32, -14, -20, 10, 16, -4, -10, 29, 35, 5, -5, NULL, NULL, NULL, NULL),
    ('SYSOYA', 'OPT', 'C', NULL, 2160, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
    ('SYSOYA', 'OPT', NULL, DATE '2010-03-20', 45, 8, 11, 3, -4, 15, 19, -7, -10, 5, 9, -2, -5, 17, 20, 2, -2, NULL, 0.55, 2200, 'C'),
    ('SYSOYA', 'OPT', 'S', NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, NULL, NULL, NULL),
    ('SYSOYA', 'FUT', 'S', NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2.5, NULL, NULL, NULL),
    ('GUARSEED', 'FUT', NULL, DATE '2010-01-20', 0, 40, 55, 20, -20, 70, 90, -35, -50, 25, 45, -10, -25, 80, 95, 10, -10, NULL, NULL, NULL, NULL),
    ('GUARSEED', 'FUT', 'C', DATE '2010-01-20', 1920, 40, 55, 20, -20, 70, 90, -35, -50, 25, 45, -10, -25, 80, 95, 10, -10, NULL, NULL, NULL, NULL),
    ('GUARSEED', 'OPT', 'C', NULL, 1915, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL)
) v
WHERE NOT EXISTS (SELECT 1 FROM system.REPCAT$_PARAM_FILE r WHERE r.SYMBOL = v.column1 AND r.WDATE = DATE '2010-01-05');

-- Exposure percentages with the lot size of one lot.
INSERT INTO :owner.COMTMPER (INSTRUMENT, LOTSIZE, MTMVALPER)
SELECT i, l, p FROM (VALUES ('SYSOYA', 10, 5), ('GUARSEED', 5, 4)) v(i, l, p)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COMTMPER c WHERE c.INSTRUMENT = v.i);

INSERT INTO :owner.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, COMULTIPLIER, MKTLOT)
SELECT 'NCDEX', n, 'FUTCOM', s, e, 1, 10 FROM (VALUES ('FUTCOMSYSOYA20JAN2010', 'SYSOYA', DATE '2010-01-20'),
                                                  ('FUTCOMSYSOYA20FEB2010', 'SYSOYA', DATE '2010-02-20'),
                                                  ('FUTCOMGUARSEED20JAN2010', 'GUARSEED', DATE '2010-01-20')) v(n, s, e)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COCONTRACTS c WHERE c.EXCHANGE = 'NCDEX' AND c.CONTNAME = v.n);

INSERT INTO :owner.PARTYMST (PAR_CODE, PAR_NAME)
SELECT 'SP1', 'SPAN sample client' WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST WHERE PAR_CODE = 'SP1');

-- SP1: long 30 January and short 10 February soya, short 20 January guar seed.
INSERT INTO :owner.COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, INSTRUMENT_TYPE, EXPIRYDATE, OPTIONTYPE,
                              STRIKEPRICE, SECURITYNAME, TRN_QTY, MULTIPLIER, TRADEPRICE, TRADESTATUS)
SELECT DATE '2010-01-04', 'NCDEX', 'SP1', s, 'FUTCOM', e, 'FX', 0, n, q, 1, p, '11'
FROM (VALUES ('SYSOYA', DATE '2010-01-20', 'FUTCOMSYSOYA20JAN2010', 30, 2140),
             ('SYSOYA', DATE '2010-02-20', 'FUTCOMSYSOYA20FEB2010', -10, 2170),
             ('GUARSEED', DATE '2010-01-20', 'FUTCOMGUARSEED20JAN2010', -20, 1925)) v(s, e, n, q, p)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COTRNMAST t WHERE t.CLIENTCODE = 'SP1' AND t.SECURITYNAME = v.n);

-- MCX's margin per lot of the symbols of mcx_span_seed.sql: their lot sizes, each symbol's price and the
-- contracts' multiplier.
INSERT INTO :owner.COMTMPER (INSTRUMENT, LOTSIZE, MTMVALPER)
SELECT i, l, 0 FROM (VALUES ('GOLD', 10), ('GOLDM', 1), ('SILVER', 30), ('SILVERM', 5)) v(i, l)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COMTMPER c WHERE c.INSTRUMENT = v.i);

INSERT INTO :owner.REPCAT$_PARAM_FILE_MCX (EXCHANGE, WDATE, SYMBOL, INSTRUMENT_TYPE, INDEXTYPE, EXPDATE, PRICE)
SELECT 'MCX', DATE '2010-01-05', s, 'C', 'OPT', NULL, p
FROM (VALUES ('GOLD', 16800), ('GOLDM', 16790), ('SILVER', 27400), ('SILVERM', 27380)) v(s, p)
WHERE NOT EXISTS (SELECT 1 FROM :owner.REPCAT$_PARAM_FILE_MCX r WHERE r.SYMBOL = v.s AND r.INDEXTYPE = 'OPT'
                  AND r.EXPDATE IS NULL AND r.WDATE = DATE '2010-01-05');

UPDATE :owner.COCONTRACTS SET COMULTIPLIER = 1
WHERE EXCHANGE = 'MCX' AND COMULTIPLIER IS NULL
  AND CONTNAME IN ('GOLD10FEB', 'GOLD10MAR', 'GOLDM10FEB', 'SILVER10MAR', 'SILVERM10MAR');
