-- The search pieces of the addresses: every three characters that stand side
-- by side in the search form of one column that the name search reads
-- (first name, last name, company, position, the note, the cities and
-- postcodes of both addresses), once per address. The search form is the
-- database's upper() of the text with the umlauts written plain and "ß" as
-- "SS", and then AE, OE and UE as A, O and U (in this order, each replace()
-- over the whole text):
--   replace(replace(replace(replace(replace(replace(replace(replace(
--     upper(x), 'Ä', 'A'), 'Ö', 'O'), 'Ü', 'U'), 'ß', 'SS'), 'ẞ', 'SS'),
--     'AE', 'A'), 'OE', 'O'), 'UE', 'U')
-- the form in which the search takes Müller, Mueller and Muller, Weiß and
-- Weiss as the same name. A text that holds a word holds every piece of the
-- search form of the word (without an E it starts with: after A, O or U that
-- E goes with the letter before it). The phone digits (TAPNUM) have none: a
-- word found there is made of digits and ";" only, and such a word never
-- narrows a search that includes the phone numbers. A column's text gives
-- its pieces alone (no piece spans two columns, none holds a line break:
-- a searched word never does); a piece with a blank is left out (the
-- search probes a word's other pieces; a word has few blanks, a text many),
-- and a text shorter than three characters gives none. The search starts from the addresses that hold the rarest piece of
-- one word and applies its exact condition to those only.
--
-- The pieces of an address are made from the search form of its texts,
-- kept in T_AD00092 beside them: a change removes the pieces of the texts
-- kept there by their keys (no second index on the pieces to keep up) and
-- writes those of the new texts.
--
-- Writing the pieces costs more than the address itself, so a change does
-- not write them at once: the trigger on T_AD00001 notes the address in
-- T_AD00091, and P_AD00090C(MANDAT) writes the pieces of the noted addresses
-- of a tenant and removes the notes; the program runs it beside the work of
-- its user (its own connection), and the search takes every address still
-- noted as a candidate, so that its result is exact at any time.
--
-- The pieces are complete only while T_AD00090 holds the row (-1, '', -1):
-- P_AD00090B(NULL) writes the pieces of every address and then that row;
-- switching the trigger that notes the changes off removes it
-- (TR_AD00090DDL), and so does emptying the table. Without it the search
-- reads the addresses alone. P_AD00090B(MANDAT) writes the pieces of one
-- tenant anew (NULL: of every tenant, and marks them complete); whatever
-- fills T_AD00001 without its triggers calls P_AD00090B(NULL) at its end,
-- and so does the upgrade of a database whose pieces are incomplete or of
-- another form: below the version of the tag below, or made by other
-- bodies of P_AD00090P and P_AD00090A. (Raise the tag when the pieces of
-- one text change.)
-- pieces version 1.18.0
CREATE TABLE T_AD00090 (
  MANDAT INTEGER NOT NULL,
  TRIGRM VARCHAR(3) CHARACTER SET UTF8 NOT NULL,
  ADRNUM INTEGER NOT NULL
);
CREATE UNIQUE INDEX I_AD00090A ON T_AD00090 (MANDAT, TRIGRM, ADRNUM);

-- The addresses whose pieces are still to be written (several notes of one
-- address may stand).
CREATE TABLE T_AD00091 (
  MANDAT INTEGER NOT NULL,
  ADRNUM INTEGER NOT NULL
);
CREATE INDEX I_AD00091A ON T_AD00091 (MANDAT, ADRNUM);

-- The search form of the texts each address's pieces were made of (the
-- columns, each on a line of its own, and the note): an address's pieces
-- are removed by their keys, so the pieces need no second index, and
-- every piece is read from here.
CREATE TABLE T_AD00092 (
  MANDAT INTEGER NOT NULL,
  ADRNUM INTEGER NOT NULL,
  SRCTXT VARCHAR(1000) CHARACTER SET UTF8,
  NOTTXT BLOB SUB_TYPE TEXT CHARACTER SET UTF8
);
CREATE UNIQUE INDEX I_AD00092A ON T_AD00092 (MANDAT, ADRNUM);

SET TERM ^ ;
-- The pieces of the addresses ADRNUM LO..HI of the tenant, as their texts
-- in T_AD00092 give them, each piece of an address at least once: those of
-- each word, a run of characters without a blank or a line break, of the
-- text and then of the note. The note is read as CONTAINING reads it, the
-- whole text: pieces of 8000 characters taken from the blob, each in parts
-- of 500; consecutive parts overlap by two characters, so that every three
-- characters side by side stand together in one part. (A database of an
-- older version keeps P_AD00090S, which gave the pieces of one text here
-- and is called no more: the engine refuses to drop a procedure while a
-- workplace has it in use.)
CREATE PROCEDURE P_AD00090P (MANDAT INTEGER, LO INTEGER, HI INTEGER)
RETURNS (TRIGRM VARCHAR(3) CHARACTER SET UTF8, ADRNUM INTEGER)
AS
DECLARE VARIABLE T VARCHAR(1000) CHARACTER SET UTF8;
DECLARE VARIABLE NOTICE BLOB SUB_TYPE TEXT CHARACTER SET UTF8;
DECLARE VARIABLE LF VARCHAR(1) CHARACTER SET UTF8;
DECLARE VARIABLE S VARCHAR(8000) CHARACTER SET UTF8;
DECLARE VARIABLE PART VARCHAR(1000) CHARACTER SET UTF8;
DECLARE VARIABLE W VARCHAR(1000) CHARACTER SET UTF8;
DECLARE VARIABLE L INTEGER;
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE J INTEGER;
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE E INTEGER;
DECLARE VARIABLE K INTEGER;
BEGIN
  LF = ASCII_CHAR(10);
  FOR SELECT ADRNUM, SRCTXT, NOTTXT FROM T_AD00092 WHERE MANDAT = :MANDAT AND ADRNUM BETWEEN :LO AND :HI
      INTO :ADRNUM, :T, :NOTICE
  DO
  BEGIN
    -- I: where the next piece of the note starts, S that piece (M its
    -- length), J where the next part of S starts.
    L = COALESCE(CHAR_LENGTH(NOTICE), 0);
    I = 1;
    M = 0;
    J = 1;
    PART = COALESCE(T, '');
    WHILE (PART IS NOT NULL) DO
    BEGIN
      -- The words of the part: P where the word starts, E the line break
      -- behind it (a blank made one first, so that one look-up finds the
      -- end of a word).
      PART = REPLACE(PART, ' ', LF);
      N = CHAR_LENGTH(PART);
      P = 1;
      WHILE (P <= N - 2) DO
      BEGIN
        E = POSITION(LF, PART, P);
        IF (E = 0) THEN
          E = N + 1;
        K = E - P - 2;
        IF (K > 0) THEN
        BEGIN
          W = SUBSTRING(PART FROM P FOR E - P);
          WHILE (K > 0) DO
          BEGIN
            TRIGRM = SUBSTRING(W FROM K FOR 3);
            SUSPEND;
            K = K - 1;
          END
        END
        P = E + 1;
      END
      -- The next part of the note.
      PART = NULL;
      IF (J > M - 2 AND I <= L - 2) THEN
      BEGIN
        S = SUBSTRING(NOTICE FROM I FOR 8000);
        M = CHAR_LENGTH(S);
        I = I + 7998;
        J = 1;
      END
      IF (J <= M - 2) THEN
      BEGIN
        PART = SUBSTRING(S FROM J FOR 500);
        J = J + 498;
      END
    END
  END
END^

-- (Re)writes the texts and pieces of the addresses ADRNUM LO..HI of the
-- tenant from their rows in T_AD00001 (the pieces in the order of the
-- index); an address that is not there keeps none.
CREATE PROCEDURE P_AD00090A (MANDAT INTEGER, ADRNUM INTEGER, HI INTEGER = NULL)
AS
DECLARE VARIABLE LF VARCHAR(1) CHARACTER SET UTF8;
DECLARE VARIABLE P VARCHAR(3) CHARACTER SET UTF8;
DECLARE VARIABLE A INTEGER;
BEGIN
  HI = COALESCE(HI, ADRNUM);
  LF = ASCII_CHAR(10);
  FOR SELECT TRIGRM, ADRNUM FROM P_AD00090P(:MANDAT, :ADRNUM, :HI) INTO :P, :A
  DO
    DELETE FROM T_AD00090 WHERE MANDAT = :MANDAT AND TRIGRM = :P AND ADRNUM = :A;
  DELETE FROM T_AD00092 WHERE MANDAT = :MANDAT AND ADRNUM BETWEEN :ADRNUM AND :HI;
  INSERT INTO T_AD00092 (MANDAT, ADRNUM, SRCTXT, NOTTXT)
    SELECT MANDAT, ADRNUM,
        REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(UPPER(
          COALESCE(VORNAM, '') || :LF || COALESCE(NACNAM, '') || :LF || COALESCE(FIRNAM, '') || :LF
          || COALESCE(STELLE, '') || :LF || COALESCE(ORT_01, '') || :LF || COALESCE(ORT_02, '') || :LF
          || COALESCE(PLZ_01, '') || :LF || COALESCE(PLZ_02, '')),
          'Ä', 'A'), 'Ö', 'O'), 'Ü', 'U'), 'ß', 'SS'), 'ẞ', 'SS'), 'AE', 'A'), 'OE', 'O'), 'UE', 'U'),
        CASE WHEN NOTICE IS NULL THEN NULL ELSE
        REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(UPPER(NOTICE),
          'Ä', 'A'), 'Ö', 'O'), 'Ü', 'U'), 'ß', 'SS'), 'ẞ', 'SS'), 'AE', 'A'), 'OE', 'O'), 'UE', 'U') END
      FROM T_AD00001 WHERE MANDAT = :MANDAT AND ADRNUM BETWEEN :ADRNUM AND :HI;
  INSERT INTO T_AD00090 (MANDAT, TRIGRM, ADRNUM)
    SELECT DISTINCT :MANDAT, TRIGRM, ADRNUM FROM P_AD00090P(:MANDAT, :ADRNUM, :HI);
END^

-- Writes the pieces of every address of the tenant (NULL: of every tenant,
-- and then marks them complete).
CREATE PROCEDURE P_AD00090B (MANDAT INTEGER)
AS
DECLARE VARIABLE M INTEGER;
BEGIN
  IF (MANDAT IS NULL) THEN
  BEGIN
    DELETE FROM T_AD00090;
    DELETE FROM T_AD00091;
    DELETE FROM T_AD00092;
  END
  ELSE
  BEGIN
    DELETE FROM T_AD00090 WHERE MANDAT = :MANDAT;
    DELETE FROM T_AD00091 WHERE MANDAT = :MANDAT;
    DELETE FROM T_AD00092 WHERE MANDAT = :MANDAT;
  END
  -- All pieces of a tenant are sorted together before they go into the
  -- index, so that they are written to it in its order, each page of the
  -- index once. (Written in runs of addresses, each run would add to nearly
  -- every page of the index again: as many times as there are runs, and
  -- once the index is larger than the cache, each time read and written.)
  -- The sort takes the engine's temporary files, about as much as the
  -- pieces themselves.
  -- The tenants are looked up along the index of the addresses, each from
  -- the one before: ">=" the next number bounds the scan of the index (">"
  -- the tenant would walk all of its entries), where a DISTINCT would read
  -- every address.
  M = NULL;
  SELECT MIN(MANDAT) FROM T_AD00001 WHERE MANDAT >= COALESCE(:MANDAT, -2147483647 - 1) INTO :M;
  WHILE (M = COALESCE(MANDAT, M)) DO
  BEGIN
    EXECUTE PROCEDURE P_AD00090A(:M, -2147483647 - 1, 2147483647);
    SELECT MIN(MANDAT) FROM T_AD00001 WHERE MANDAT >= :M + 1 INTO :M;
  END
  IF (MANDAT IS NULL) THEN
    INSERT INTO T_AD00090 (MANDAT, TRIGRM, ADRNUM) VALUES (-1, '', -1);
END^

-- Writes the pieces of the noted addresses of the tenant (NULL: of every
-- tenant) and removes the notes it read: a note written meanwhile stays for
-- the next run. Where most addresses of a run are noted (after an import)
-- the whole run is written at once, in the order of the index.
CREATE PROCEDURE P_AD00090C (MANDAT INTEGER)
AS
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE A INTEGER;
DECLARE VARIABLE PREV INTEGER;
DECLARE VARIABLE LO INTEGER;
DECLARE VARIABLE HI INTEGER;
DECLARE VARIABLE NOTED INTEGER;
DECLARE VARIABLE ROWS_ INTEGER;
DECLARE VARIABLE K CHAR(8) CHARACTER SET OCTETS;
BEGIN
  -- Writing the pieces of every noted address (after an import: all of
  -- them) takes minutes: only who may insert addresses does it, also where
  -- an older "Nur lesen" granted a reader the procedure.
  EXECUTE PROCEDURE P_UR00000P('T_AD00001', 'I');
  FOR SELECT DISTINCT MANDAT FROM T_AD00091 WHERE MANDAT >= 0 AND (:MANDAT IS NULL OR MANDAT = :MANDAT) INTO :M
  DO
  BEGIN
    LO = -2147483647 - 1;
    WHILE (1 = 1) DO
    BEGIN
      HI = NULL;
      SELECT MAX(ADRNUM), COUNT(DISTINCT ADRNUM)
        FROM (SELECT FIRST 20000 ADRNUM FROM T_AD00091 WHERE MANDAT = :M AND ADRNUM >= :LO ORDER BY MANDAT, ADRNUM)
        INTO :HI, :NOTED;
      IF (HI IS NULL) THEN
        LEAVE;
      SELECT COUNT(*) FROM T_AD00001 WHERE MANDAT = :M AND ADRNUM BETWEEN :LO AND :HI INTO :ROWS_;
      PREV = NULL;
      FOR SELECT RDB$DB_KEY, ADRNUM FROM T_AD00091 WHERE MANDAT = :M AND ADRNUM BETWEEN :LO AND :HI
          ORDER BY MANDAT, ADRNUM INTO :K, :A
      DO
      BEGIN
        DELETE FROM T_AD00091 WHERE RDB$DB_KEY = :K;
        IF (ROWS_ > 2 * NOTED AND A IS DISTINCT FROM PREV) THEN
          EXECUTE PROCEDURE P_AD00090A(:M, :A);
        PREV = A;
      END
      IF (ROWS_ <= 2 * NOTED) THEN
        EXECUTE PROCEDURE P_AD00090A(:M, :LO, :HI);
      IF (HI = 2147483647) THEN
        LEAVE;
      LO = HI + 1;
    END
  END
END^

-- Notes the addresses whose pieces change; an update that changes none of
-- the searched columns keeps them. An address deleted before its pieces
-- were written (a new address its editor put in and then discarded, or
-- that the next start removed after the program was ended meanwhile) has
-- none to remove: its notes go with it. (While a writer elsewhere works on
-- those notes just then, they stay and the deletion is noted, as any other.)
CREATE OR ALTER TRIGGER TR_AD00001AIUD FOR T_AD00001 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'KC_IMPORT') = '1' AND CURRENT_USER = 'SYSDBA') THEN EXIT;
  IF (DELETING) THEN
  BEGIN
    IF (EXISTS (SELECT 1 FROM T_AD00092 WHERE MANDAT = OLD.MANDAT AND ADRNUM = OLD.ADRNUM)) THEN
      INSERT INTO T_AD00091 (MANDAT, ADRNUM) VALUES (OLD.MANDAT, OLD.ADRNUM);
    ELSE
    BEGIN
      DELETE FROM T_AD00091 WHERE MANDAT = OLD.MANDAT AND ADRNUM = OLD.ADRNUM;
      WHEN ANY DO
        INSERT INTO T_AD00091 (MANDAT, ADRNUM) VALUES (OLD.MANDAT, OLD.ADRNUM);
    END
  END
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

-- The changes of the addresses are no longer noted (or no longer for sure)
-- once the trigger that notes them is switched off (or on again after that):
-- the pieces count as incomplete until P_AD00090B(NULL) wrote them all.
-- (The statement is dynamic, so that the table does not depend on the
-- trigger.)
CREATE TRIGGER TR_AD00090DDL ACTIVE BEFORE ALTER TRIGGER POSITION 0 AS
BEGIN
  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') IN ('TR_AD00001AIUD', 'TR_AD00090DDL')) THEN
    EXECUTE STATEMENT 'DELETE FROM T_AD00090 WHERE MANDAT = -1';
END^
SET TERM ; ^

GRANT SELECT ON T_AD00092 TO PROCEDURE P_AD00090P;
GRANT SELECT ON T_AD00001 TO PROCEDURE P_AD00090A;
GRANT SELECT, INSERT, DELETE ON T_AD00090 TO PROCEDURE P_AD00090A;
GRANT SELECT, INSERT, DELETE ON T_AD00092 TO PROCEDURE P_AD00090A;
GRANT EXECUTE ON PROCEDURE P_AD00090P TO PROCEDURE P_AD00090A;
GRANT SELECT ON T_AD00001 TO PROCEDURE P_AD00090B;
GRANT SELECT, INSERT, DELETE ON T_AD00090 TO PROCEDURE P_AD00090B;
GRANT SELECT, DELETE ON T_AD00091 TO PROCEDURE P_AD00090B;
GRANT SELECT, DELETE ON T_AD00092 TO PROCEDURE P_AD00090B;
GRANT EXECUTE ON PROCEDURE P_AD00090A TO PROCEDURE P_AD00090B;
GRANT SELECT ON T_AD00001 TO PROCEDURE P_AD00090C;
GRANT SELECT, DELETE ON T_AD00091 TO PROCEDURE P_AD00090C;
GRANT EXECUTE ON PROCEDURE P_AD00090A TO PROCEDURE P_AD00090C;
GRANT EXECUTE ON PROCEDURE P_UR00000P TO PROCEDURE P_AD00090C;
GRANT SELECT, INSERT, DELETE ON T_AD00091 TO TRIGGER TR_AD00001AIUD;
GRANT SELECT ON T_AD00092 TO TRIGGER TR_AD00001AIUD;
-- The pieces tell what the addresses hold: a user reads them (SELECT on
-- T_AD00090 and T_AD00091) only where he is granted the addresses too; a
-- user without searches by the plain condition. Who may insert addresses
-- writes them (EXECUTE on P_AD00090C).
