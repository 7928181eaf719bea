-- The search pieces of the addresses: every three characters that stand side
-- by side in the upper-cased text of one column that the name search reads
-- (first name, last name, company, position, the note, the cities and
-- postcodes of both addresses), once per address. The phone digits (TAPNUM)
-- have none: a word found there is made of digits and ";" only, and such a
-- word never narrows a search that includes the phone numbers. A column's text
-- gives its pieces alone (no piece spans two columns); a text shorter than
-- three characters gives none. upper() is the database's own, the one the
-- search compares with, so that every address whose text holds a searched
-- word holds each piece of the upper-cased word. The search starts from the
-- addresses that hold the rarest piece of one word and applies its exact
-- condition to those only.
--
-- Writing the pieces costs several times the address itself, so a change
-- does not write them at once: the trigger on T_AD00001 notes the address in
-- T_AD00091, and P_AD00090C(MANDAT) writes the pieces of the noted
-- addresses of a tenant and removes the notes; the search calls it before it
-- reads the pieces and takes every address still noted (another workplace
-- writing them just then) as a candidate, so that its result is exact at any
-- time. P_AD00090B(MANDAT) writes the pieces of every address of a tenant
-- (NULL: of all tenants); the build calls it at its end, and so must
-- whatever fills T_AD00001 with its triggers inactive or brings a database of
-- an older version, without these tables, up to date (create the tables,
-- procedures and trigger as here, then call P_AD00090B(NULL)).
CREATE TABLE T_AD00090 (
  MANDAT INTEGER NOT NULL,
  TRIGRM VARCHAR(3) CHARACTER SET UTF8 NOT NULL,
  ADRNUM INTEGER NOT NULL
);
CREATE UNIQUE INDEX I_AD00090A ON T_AD00090 (MANDAT, TRIGRM, ADRNUM);
CREATE INDEX I_AD00090B ON T_AD00090 (MANDAT, ADRNUM);

-- The addresses whose pieces are still to be written (several notes of one
-- address may stand).
CREATE TABLE T_AD00091 (
  MANDAT INTEGER NOT NULL,
  ADRNUM INTEGER NOT NULL
);
CREATE INDEX I_AD00091A ON T_AD00091 (MANDAT, ADRNUM);

SET TERM ^ ;
-- (Re)writes the pieces of one address from its row in T_AD00001; an address
-- that is not there keeps none.
CREATE PROCEDURE P_AD00090A (MANDAT INTEGER, ADRNUM INTEGER)
AS
DECLARE VARIABLE VORNAM VARCHAR(50);
DECLARE VARIABLE NACNAM VARCHAR(50);
DECLARE VARIABLE FIRNAM VARCHAR(100);
DECLARE VARIABLE STELLE VARCHAR(100);
DECLARE VARIABLE ORT_01 VARCHAR(50);
DECLARE VARIABLE ORT_02 VARCHAR(50);
DECLARE VARIABLE PLZ_01 VARCHAR(20);
DECLARE VARIABLE PLZ_02 VARCHAR(20);
DECLARE VARIABLE NOTICE BLOB SUB_TYPE TEXT;
DECLARE VARIABLE S VARCHAR(8000);
DECLARE VARIABLE L INTEGER;
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE J INTEGER;
-- Writes the pieces of one text (of at most 500 characters) that the
-- address does not have yet.
DECLARE PROCEDURE PIECES (M INTEGER, A INTEGER, T VARCHAR(500))
AS
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE P VARCHAR(3);
BEGIN
  T = UPPER(T);
  N = CHAR_LENGTH(T) - 2;
  I = 1;
  WHILE (I <= N) DO
  BEGIN
    P = SUBSTRING(T FROM I FOR 3);
    IF (NOT EXISTS (SELECT 1 FROM T_AD00090 WHERE MANDAT = :M AND TRIGRM = :P AND ADRNUM = :A)) THEN
      INSERT INTO T_AD00090 (MANDAT, TRIGRM, ADRNUM) VALUES (:M, :P, :A);
    I = I + 1;
  END
END
BEGIN
  DELETE FROM T_AD00090 WHERE MANDAT = :MANDAT AND ADRNUM = :ADRNUM;
  SELECT VORNAM, NACNAM, FIRNAM, STELLE, ORT_01, ORT_02, PLZ_01, PLZ_02, NOTICE
    FROM T_AD00001 WHERE MANDAT = :MANDAT AND ADRNUM = :ADRNUM
    INTO :VORNAM, :NACNAM, :FIRNAM, :STELLE, :ORT_01, :ORT_02, :PLZ_01, :PLZ_02, :NOTICE;
  IF (ROW_COUNT = 0) THEN
    EXIT;
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :VORNAM);
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :NACNAM);
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :FIRNAM);
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :STELLE);
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :ORT_01);
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :ORT_02);
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :PLZ_01);
  EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, :PLZ_02);
  -- The note as CONTAINING reads it, the whole text: pieces of 8000
  -- characters taken from the blob, each in parts of 500; consecutive parts
  -- overlap by two characters, so that every three characters side by side
  -- stand together in one part.
  L = CHAR_LENGTH(NOTICE);
  I = 1;
  WHILE (I <= L - 2) DO
  BEGIN
    S = SUBSTRING(NOTICE FROM I FOR 8000);
    N = CHAR_LENGTH(S);
    J = 1;
    WHILE (J <= N - 2) DO
    BEGIN
      EXECUTE PROCEDURE PIECES(:MANDAT, :ADRNUM, SUBSTRING(:S FROM :J FOR 500));
      J = J + 498;
    END
    I = I + 7998;
  END
END^

-- Writes the pieces of every address of the tenant (NULL: of every tenant).
CREATE PROCEDURE P_AD00090B (MANDAT INTEGER)
AS
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE A INTEGER;
BEGIN
  IF (MANDAT IS NULL) THEN
  BEGIN
    DELETE FROM T_AD00090;
    DELETE FROM T_AD00091;
  END
  ELSE
  BEGIN
    DELETE FROM T_AD00090 WHERE MANDAT = :MANDAT;
    DELETE FROM T_AD00091 WHERE MANDAT = :MANDAT;
  END
  FOR SELECT MANDAT, ADRNUM FROM T_AD00001 WHERE :MANDAT IS NULL OR MANDAT = :MANDAT INTO :M, :A
  DO
    EXECUTE PROCEDURE P_AD00090A(:M, :A);
END^

-- Writes the pieces of the noted addresses of the tenant (NULL: of every
-- tenant) and removes their notes.
CREATE PROCEDURE P_AD00090C (MANDAT INTEGER)
AS
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE A INTEGER;
BEGIN
  FOR SELECT DISTINCT MANDAT, ADRNUM FROM T_AD00091 WHERE :MANDAT IS NULL OR MANDAT = :MANDAT INTO :M, :A
  DO
  BEGIN
    EXECUTE PROCEDURE P_AD00090A(:M, :A);
    DELETE FROM T_AD00091 WHERE MANDAT = :M AND ADRNUM = :A;
  END
END^

-- Notes the addresses whose pieces change; an update that changes none of
-- the searched columns keeps them.
CREATE OR ALTER TRIGGER TR_AD00001AIUD FOR T_AD00001 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'KC_IMPORT') = '1') THEN EXIT;
  IF (DELETING) THEN
    INSERT INTO T_AD00091 (MANDAT, ADRNUM) VALUES (OLD.MANDAT, OLD.ADRNUM);
  ELSE IF (INSERTING) THEN
    INSERT INTO T_AD00091 (MANDAT, ADRNUM) VALUES (NEW.MANDAT, NEW.ADRNUM);
  ELSE IF (NEW.MANDAT IS DISTINCT FROM OLD.MANDAT OR NEW.ADRNUM IS DISTINCT FROM OLD.ADRNUM
           OR NEW.VORNAM IS DISTINCT FROM OLD.VORNAM OR NEW.NACNAM IS DISTINCT FROM OLD.NACNAM
           OR NEW.FIRNAM IS DISTINCT FROM OLD.FIRNAM OR NEW.STELLE IS DISTINCT FROM OLD.STELLE
           OR NEW.NOTICE IS DISTINCT FROM OLD.NOTICE
           OR NEW.ORT_01 IS DISTINCT FROM OLD.ORT_01 OR NEW.ORT_02 IS DISTINCT FROM OLD.ORT_02
           OR NEW.PLZ_01 IS DISTINCT FROM OLD.PLZ_01 OR NEW.PLZ_02 IS DISTINCT FROM OLD.PLZ_02) THEN
  BEGIN
    IF (NEW.MANDAT <> OLD.MANDAT OR NEW.ADRNUM <> OLD.ADRNUM) THEN
      INSERT INTO T_AD00091 (MANDAT, ADRNUM) VALUES (OLD.MANDAT, OLD.ADRNUM);
    INSERT INTO T_AD00091 (MANDAT, ADRNUM) VALUES (NEW.MANDAT, NEW.ADRNUM);
  END
END^
SET TERM ; ^

GRANT SELECT ON T_AD00001 TO PROCEDURE P_AD00090A;
GRANT SELECT, INSERT, DELETE ON T_AD00090 TO PROCEDURE P_AD00090A;
GRANT SELECT ON T_AD00001 TO PROCEDURE P_AD00090B;
GRANT SELECT, DELETE ON T_AD00090 TO PROCEDURE P_AD00090B;
GRANT SELECT, DELETE ON T_AD00091 TO PROCEDURE P_AD00090B;
GRANT EXECUTE ON PROCEDURE P_AD00090A TO PROCEDURE P_AD00090B;
GRANT SELECT, DELETE ON T_AD00091 TO PROCEDURE P_AD00090C;
GRANT EXECUTE ON PROCEDURE P_AD00090A TO PROCEDURE P_AD00090C;
GRANT INSERT ON T_AD00091 TO TRIGGER TR_AD00001AIUD;
-- The pieces tell what the addresses hold: a user reads them (SELECT on
-- T_AD00090 and T_AD00091, EXECUTE on P_AD00090C) only where he is granted
-- the addresses too; a user without searches by the plain condition.
