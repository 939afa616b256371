-- The masters the sample trade files need, for a company made by tarvex-admin create-company:
--   psql -v owner=OWNER -f examples/trades/seed.sql
-- Exchanges with their clearing and pro accounts, the clients, terminal user ids and contracts.
INSERT INTO :owner.PARA (EXCHANGE, COMPANY, COMCMID, PROCODE)
SELECT 'DGCX', (SELECT COMPANY FROM :owner.PARA ORDER BY ROW_ID LIMIT 1), 'CLR', 'PRO'
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARA WHERE EXCHANGE = 'DGCX');
UPDATE :owner.PARA SET COMCMID = 'NCLR', PROCODE = 'NPRO' WHERE EXCHANGE = 'NCDEX';
INSERT INTO :owner.PARA (EXCHANGE, COMPANY, COMCMID, PROCODE)
SELECT 'VTQ', (SELECT COMPANY FROM :owner.PARA ORDER BY ROW_ID LIMIT 1), 'VCLR', 'VPRO'
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARA WHERE EXCHANGE = 'VTQ');
INSERT INTO :owner.PARA (EXCHANGE, COMPANY, COMCMID, PROCODE)
SELECT 'NDF', (SELECT COMPANY FROM :owner.PARA ORDER BY ROW_ID LIMIT 1), 'CLR', 'PRO'
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARA WHERE EXCHANGE = 'NDF');
INSERT INTO :owner.PARA (EXCHANGE, COMPANY, COMCMID, PROCODE)
SELECT 'BFX', (SELECT COMPANY FROM :owner.PARA ORDER BY ROW_ID LIMIT 1), 'BCLR', 'BPRO'
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARA WHERE EXCHANGE = 'BFX');

INSERT INTO :owner.PARTYMST (PAR_CODE, PAR_NAME)
SELECT code, name FROM (VALUES ('CLR', 'DGCX clearing'), ('PRO', 'Own account DGCX'), ('NCLR', 'NCDEX clearing'),
                               ('NPRO', 'Own account NCDEX'), ('CL1', 'Client one'), ('C100', 'Client 100'),
                               ('C200', 'Client 200'), ('C300', 'Client 300'), ('NC1', 'NCDEX client one'),
                               ('VCLR', 'VTQ clearing'), ('VPRO', 'Own account VTQ'), ('VC1', 'VTQ client one'),
                               ('BCLR', 'BFX clearing'), ('BPRO', 'Own account BFX'), ('BP2', 'BFX pro two'))
     v(code, name)
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST p WHERE p.PAR_CODE = v.code);
-- The clients of the MG13 margin files under examples/margins/, with their settings on the files' exchanges, which
-- Margin Posting requires.
INSERT INTO :owner.PARTYMST (PAR_CODE, PAR_NAME)
SELECT code, name FROM (VALUES ('A001', 'Client A001'), ('A002', 'Client A002'), ('B001', 'Client B001')) v(code, name)
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST p WHERE p.PAR_CODE = v.code);
INSERT INTO :owner.PARTYMST_FIXES (PARTY_CD, EXCHANGE, BROKERAGEMETHOD)
SELECT c, e, 'Charge' FROM (VALUES ('A001', 'DGCX'), ('A002', 'DGCX'), ('B001', 'DGCX'), ('A001', 'NCDEX'),
                                   ('A002', 'NCDEX')) v(c, e)
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST_FIXES f WHERE f.PARTY_CD = v.c AND f.EXCHANGE = v.e);

-- C300 is disabled on DGCX: the import lists it under "Disable Clients" and books its trades.
INSERT INTO :owner.PARTYMST_FIXES (PARTY_CD, EXCHANGE, CL_ENABLED, BROKERAGEMETHOD)
SELECT 'C300', 'DGCX', 'N', 'Charge'
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST_FIXES WHERE PARTY_CD = 'C300' AND EXCHANGE = 'DGCX');

-- Terminal user ids: U1 enters CL1's trades on DGCX, N1 NC1's on NCDEX, V1 VC1's on VTQ; on BFX, B2's trades of
-- CTCL ids beginning 123456 are BP2's own.
INSERT INTO :owner.COBRANCHFILE (EXCHANGE, BRANCHCODE, PROCLIENT, CTCLID)
SELECT 'BFX', 'B2', 'BP2', '123456'
WHERE NOT EXISTS (SELECT 1 FROM :owner.COBRANCHFILE WHERE EXCHANGE = 'BFX' AND BRANCHCODE = 'B2');
INSERT INTO :owner.COBRANCHFILE (EXCHANGE, BRANCHCODE, CLIENTID, PROCLIENT)
SELECT e, b, c, p FROM (VALUES ('DGCX', 'U1', 'CL1', NULL), ('NCDEX', 'N1', 'NC1', 'NPRO'), ('VTQ', 'V1', 'VC1', 'VP1'))
     v(e, b, c, p)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COBRANCHFILE f WHERE f.EXCHANGE = v.e AND f.BRANCHCODE = v.b);

INSERT INTO :owner.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, COMULTIPLIER, MKTLOT)
SELECT e, n, 'FUTCOM', s, d::date, m, 1
FROM (VALUES ('DGCX', 'FUTCOMGOLD05FEB2010', 'GOLD', '2010-02-05', 100),
             ('DGCX', 'FUTCOMGOLDGUINEA26FEB2010', 'GOLDGUINEA', '2010-02-26', 10),
             ('NCDEX', 'FUTCOMSOYBEAN20FEB2010', 'SOYBEAN', '2010-02-20', 10),
             ('NCDEX', 'FUTCOMGUARSEED19FEB2010', 'GUARSEED', '2010-02-19', 10),
             ('VTQ', 'FUTCOMGOLD05FEB2010', 'GOLD', '2010-02-05', 100)) v(e, n, s, d, m)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COCONTRACTS c WHERE c.EXCHANGE = v.e AND c.CONTNAME = v.n);

-- The NCDEX contracts' closing prices of 15-01-2010, so that the day of ncdex_csv_15012010.csv can be billed.
INSERT INTO :owner.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, CLOSPRICE, EXPIRYDATE)
SELECT '2010-01-15'::date, 'NCDEX', n, p, d::date
FROM (VALUES ('FUTCOMGUARSEED19FEB2010', 2110.25, '2010-02-19'), ('FUTCOMSOYBEAN20FEB2010', 2405, '2010-02-20')) v(n, p, d)
WHERE NOT EXISTS (SELECT 1 FROM :owner.CODAILYPRICE c WHERE c.WDATE = '2010-01-15' AND c.EXCHANGE = 'NCDEX'
                  AND c.CONTNAME = v.n);

-- CME: CM1 and CM2 trade with the counterparty CMCP, whose account takes every mirror row; each client has its
-- settings on CME, which the CME file requires.
INSERT INTO :owner.PARA (EXCHANGE, COMPANY, COMCMID, PROCODE)
SELECT 'CME', (SELECT COMPANY FROM :owner.PARA ORDER BY ROW_ID LIMIT 1), 'CCLR', 'CPRO'
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARA WHERE EXCHANGE = 'CME');
INSERT INTO :owner.PARTYMST (PAR_CODE, PAR_NAME)
SELECT code, name FROM (VALUES ('CCLR', 'CME clearing'), ('CPRO', 'Own account CME'), ('CM1', 'CME client one'),
                               ('CM2', 'CME client two'), ('CMCP', 'CME counterparty')) v(code, name)
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST p WHERE p.PAR_CODE = v.code);
INSERT INTO :owner.PARTYMST_FIXES (PARTY_CD, EXCHANGE, BROKERAGEMETHOD)
SELECT code, 'CME', 'Charge' FROM (VALUES ('CM1'), ('CM2')) v(code)
WHERE NOT EXISTS (SELECT 1 FROM :owner.PARTYMST_FIXES f WHERE f.PARTY_CD = v.code AND f.EXCHANGE = 'CME');
INSERT INTO :owner.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, COMULTIPLIER, MKTLOT)
SELECT 'CME', n, 'FUTCOM', s, d::date, m, 1
FROM (VALUES ('FUTCOMGOLD26FEB2010', 'GOLD', '2010-02-26', 100),
             ('FUTCOMCRUDEOIL19FEB2010', 'CRUDEOIL', '2010-02-19', 1000)) v(n, s, d, m)
WHERE NOT EXISTS (SELECT 1 FROM :owner.COCONTRACTS c WHERE c.EXCHANGE = 'CME' AND c.CONTNAME = v.n);
-- Trading member TM1's trades on DGCX are C100's unless the terminal's mapping says otherwise (the EOS sample).
INSERT INTO :owner.TMMASTER (TMID, CLIENTID, EXCHANGE, UCCODE)
SELECT 'TM1', 'C100', 'DGCX', '' WHERE NOT EXISTS (SELECT 1 FROM :owner.TMMASTER WHERE TMID = 'TM1');

-- The expiry calendar of the TT sample: GOLD's February code, and the DINR codes (no symbol).
INSERT INTO :owner.EXPMASTER (EXPCODE, EXSYMBOL, EXPIRYDATE)
SELECT c, s, d::date FROM (VALUES ('FEB10', 'GOLD', '2010-02-05'), ('MAR10', '', '2010-03-29')) v(c, s, d)
WHERE NOT EXISTS (SELECT 1 FROM :owner.EXPMASTER e WHERE e.EXPCODE = v.c);

-- The exchanges added here take the accounts of the company's first exchange where they name none (on the demo
-- company: its clearing bank, and its charges' and daily margin's control accounts and its share-difference account).
UPDATE :owner.PARA p
SET COMCLGBANK = COALESCE(NULLIF(p.COMCLGBANK, ''), f.COMCLGBANK), STAXCD = COALESCE(NULLIF(p.STAXCD, ''), f.STAXCD),
    NSETAXCD = COALESCE(NULLIF(p.NSETAXCD, ''), f.NSETAXCD),
    STAXTURN_CONTROL = COALESCE(NULLIF(p.STAXTURN_CONTROL, ''), f.STAXTURN_CONTROL),
    STAMPDUTYCONTROL = COALESCE(NULLIF(p.STAMPDUTYCONTROL, ''), f.STAMPDUTYCONTROL),
    STAXSTAMP_CONTROL = COALESCE(NULLIF(p.STAXSTAMP_CONTROL, ''), f.STAXSTAMP_CONTROL),
    CODLYMARGINCONTROL = COALESCE(NULLIF(p.CODLYMARGINCONTROL, ''), f.CODLYMARGINCONTROL),
    SHDIFFACCOUNT = COALESCE(NULLIF(p.SHDIFFACCOUNT, ''), f.SHDIFFACCOUNT)
FROM (SELECT * FROM :owner.PARA ORDER BY ROW_ID LIMIT 1) f
WHERE p.EXCHANGE IN ('DGCX', 'VTQ', 'NDF', 'BFX', 'CME');

-- Every account added above is a party's (a client's, a pro account or a clearing member's): in the client group,
-- which places their balances on the balance sheet and in the debtor and creditor lists.
UPDATE :owner.PARTYMST SET GROUPCODE = 'Sundry Debtors/Creditors', GROUPLEVEL1 = 'Sundry Debtors/Creditors'
WHERE PAR_CODE IN ('CLR', 'PRO', 'NCLR', 'NPRO', 'CL1', 'C100', 'C200', 'C300', 'NC1', 'VCLR', 'VPRO', 'VC1', 'BCLR',
                   'BPRO', 'BP2', 'A001', 'A002', 'B001', 'CCLR', 'CPRO', 'CM1', 'CM2', 'CMCP')
  AND COALESCE(GROUPCODE, '') = '';
