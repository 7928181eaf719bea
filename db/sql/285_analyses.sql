-- The analyses: the month of a contact (KONMON), which the monthly contact
-- analysis joins with the day calendar T_SY00001, as offers and invoices
-- join by FAKMON.
--
-- version 1.42.0
-- An installed database gives its contacts their month once.

SET TERM ^ ;

-- Derived from the contact date on every write, imports included: it is
-- never entered.
CREATE OR ALTER TRIGGER TR_KT00001_KONMON FOR T_KT00001 ACTIVE BEFORE INSERT OR UPDATE POSITION 1 AS
BEGIN
  NEW.KONMON = EXTRACT(YEAR FROM NEW.KONDAT) * 100 + EXTRACT(MONTH FROM NEW.KONDAT);
END^

SET TERM ; ^

UPDATE T_KT00001 SET KONMON = EXTRACT(YEAR FROM KONDAT) * 100 + EXTRACT(MONTH FROM KONDAT)
  WHERE KONMON IS DISTINCT FROM EXTRACT(YEAR FROM KONDAT) * 100 + EXTRACT(MONTH FROM KONDAT);
