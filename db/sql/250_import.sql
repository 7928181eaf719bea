-- The address import: the numbers of a whole file's addresses are drawn as
-- one block, so that the import does not look for the tenant's highest
-- number once per address.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE P_AD00001R (MANDAT INTEGER, N INTEGER)
RETURNS (ADRNUM INTEGER)
AS
DECLARE VARIABLE M INTEGER;
BEGIN
  -- The first of N numbers that no address of the tenant has and that no
  -- other caller gets.
  SELECT ADRNUM FROM P_AD00001N(:MANDAT) INTO :ADRNUM;
  IF (N > 1) THEN
    M = GEN_ID(G_AD00001, N - 1);
  SUSPEND;
END^
SET TERM ; ^

GRANT EXECUTE ON PROCEDURE P_AD00001N TO PROCEDURE P_AD00001R;
GRANT USAGE ON SEQUENCE G_AD00001 TO PROCEDURE P_AD00001R;

-- The work tables of the address assistants: the groups of addresses that
-- one rule puts together, private to each connection and filled only while
-- an assistant is open. MARKEY is the group's key, MARNUM the group's number
-- (1, 2, ... in the order of the keys), MARFLG the user's tick.
CREATE GLOBAL TEMPORARY TABLE T_AD00050 (
  MANDAT INTEGER NOT NULL,
  ADRNUM INTEGER NOT NULL,
  ANRTXT VARCHAR(50),
  FIRNAM VARCHAR(100),
  VORNAM VARCHAR(50),
  NACNAM VARCHAR(50),
  NAMTIT VARCHAR(20),
  ADA_01 VARCHAR(100),
  ADB_01 VARCHAR(100),
  PLZ_01 VARCHAR(20),
  ORT_01 VARCHAR(50),
  REG_01 VARCHAR(50),
  LNT_01 VARCHAR(50),
  MARKEY VARCHAR(1000),
  MARNUM INTEGER,
  MARFLG CHAR(1)
) ON COMMIT PRESERVE ROWS;
CREATE UNIQUE INDEX I_AD00050A ON T_AD00050 (MANDAT, ADRNUM);
-- The groups in their order, read along this index rather than sorted as
-- whole rows.
CREATE INDEX I_AD00050B ON T_AD00050 (MANDAT, MARNUM, ADRNUM);

CREATE GLOBAL TEMPORARY TABLE T_AD00060 (
  MANDAT INTEGER NOT NULL,
  ADRNUM INTEGER NOT NULL,
  ANRTXT VARCHAR(50),
  FIRNAM VARCHAR(100),
  VORNAM VARCHAR(50),
  NACNAM VARCHAR(50),
  NAMTIT VARCHAR(20),
  ADA_01 VARCHAR(100),
  ADB_01 VARCHAR(100),
  PLZ_01 VARCHAR(20),
  ORT_01 VARCHAR(50),
  REG_01 VARCHAR(50),
  LND_01 INTEGER,
  LNT_01 VARCHAR(50),
  LNG_01 INTEGER,
  LGT_01 VARCHAR(50),
  EMA_01 VARCHAR(100),
  EMA_03 VARCHAR(100),
  MARTYP INTEGER,
  MARKEY VARCHAR(1000),
  MARNUM INTEGER,
  MARFLG CHAR(1)
) ON COMMIT PRESERVE ROWS;
CREATE UNIQUE INDEX I_AD00060A ON T_AD00060 (MANDAT, ADRNUM);
CREATE INDEX I_AD00060B ON T_AD00060 (MANDAT, MARNUM, ADRNUM);

-- The candidates of a search for groups: the addresses whose key shares its
-- hash with another address's key (sorting short hashes is fast where
-- sorting the long keys of a whole tenant is not); the candidates are then
-- grouped by their hash. The database's hash gives many different keys the
-- same value (keys that differ only in digits, say), so a hash that stands
-- for several keys is sorted by its keys on its own, a group per key.
CREATE GLOBAL TEMPORARY TABLE T_AD00051 (
  MANDAT INTEGER NOT NULL,
  ADRNUM INTEGER NOT NULL,
  MARHSH BIGINT
) ON COMMIT PRESERVE ROWS;
-- Two more hashes of the key's first 14 and next 14 characters, short
-- enough that the database's hash keeps all of them: with the whole key's
-- hash, which keeps mostly its end, different keys rarely share all three.
ALTER TABLE T_AD00051 ADD MARHS2 BIGINT;
ALTER TABLE T_AD00051 ADD MARHS3 BIGINT;

SET TERM ^ ;
CREATE OR ALTER PROCEDURE P_AD00050A (MANDAT INTEGER)
AS
BEGIN
  DELETE FROM T_AD00050 WHERE MANDAT = :MANDAT;
END^

-- The key of an address under a rule of the company assistant (1 company
-- name, 2 company name and business address), upper case, without outer
-- blanks.
CREATE OR ALTER FUNCTION F_AD00050K (MARTYP INTEGER, FIRNAM VARCHAR(100), ADA_01 VARCHAR(100), PLZ_01 VARCHAR(20),
                                     ORT_01 VARCHAR(50))
RETURNS VARCHAR(1000)
AS
BEGIN
  IF (MARTYP = 2) THEN
    RETURN UPPER(TRIM(FIRNAM)) || '|' || UPPER(TRIM(COALESCE(ADA_01, ''))) || '|'
           || UPPER(TRIM(COALESCE(PLZ_01, ''))) || '|' || UPPER(TRIM(COALESCE(ORT_01, '')));
  RETURN UPPER(TRIM(FIRNAM));
END^

-- The key of an address under a rule of the duplicates assistant (the
-- rules as P_AD00060B lists them), upper case, without outer blanks.
CREATE OR ALTER FUNCTION F_AD00060K (MARTYP INTEGER, VORNAM VARCHAR(50), NACNAM VARCHAR(50), FIRNAM VARCHAR(100),
                                     ADA_01 VARCHAR(100), PLZ_01 VARCHAR(20), ORT_01 VARCHAR(50), EMA_01 VARCHAR(100),
                                     EMA_03 VARCHAR(100))
RETURNS VARCHAR(1000)
AS
BEGIN
  RETURN CASE MARTYP
           WHEN 1 THEN UPPER(TRIM(NACNAM))
           WHEN 2 THEN UPPER(TRIM(COALESCE(VORNAM, ''))) || '|' || UPPER(TRIM(NACNAM))
           WHEN 3 THEN UPPER(TRIM(NACNAM)) || '|' || UPPER(TRIM(COALESCE(FIRNAM, '')))
           WHEN 4 THEN UPPER(TRIM(COALESCE(VORNAM, ''))) || '|' || UPPER(TRIM(NACNAM)) || '|'
                       || UPPER(TRIM(COALESCE(FIRNAM, '')))
           WHEN 5 THEN UPPER(TRIM(NACNAM)) || '|' || UPPER(TRIM(COALESCE(ADA_01, ''))) || '|'
                       || UPPER(TRIM(COALESCE(PLZ_01, ''))) || '|' || UPPER(TRIM(COALESCE(ORT_01, '')))
           WHEN 6 THEN UPPER(TRIM(COALESCE(VORNAM, ''))) || '|' || UPPER(TRIM(NACNAM)) || '|'
                       || UPPER(TRIM(COALESCE(ADA_01, ''))) || '|' || UPPER(TRIM(COALESCE(PLZ_01, '')))
                       || '|' || UPPER(TRIM(COALESCE(ORT_01, '')))
           WHEN 7 THEN UPPER(TRIM(NACNAM)) || '|' || UPPER(TRIM(COALESCE(PLZ_01, '')))
           WHEN 8 THEN UPPER(TRIM(COALESCE(VORNAM, ''))) || '|' || UPPER(TRIM(NACNAM)) || '|'
                       || UPPER(TRIM(COALESCE(PLZ_01, '')))
           WHEN 9 THEN UPPER(TRIM(EMA_01))
           ELSE UPPER(TRIM(EMA_03)) END;
END^

-- Companies: the business addresses (not private, not yet the person of a
-- company) whose company name (rule 1), or company name and business
-- address (rule 2), are the same but for case and outer blanks; every
-- address of a group is proposed.
CREATE OR ALTER PROCEDURE P_AD00050B (MANDAT INTEGER, MARTYP INTEGER)
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE H BIGINT;
DECLARE VARIABLE LAST_H BIGINT;
DECLARE VARIABLE H2 BIGINT;
DECLARE VARIABLE H3 BIGINT;
DECLARE VARIABLE LAST_H2 BIGINT;
DECLARE VARIABLE LAST_H3 BIGINT;
DECLARE VARIABLE GROUP_H2 BIGINT;
DECLARE VARIABLE GROUP_H3 BIGINT;
DECLARE VARIABLE FIRST_N INTEGER;
DECLARE VARIABLE RUN INTEGER = 0;
DECLARE VARIABLE K VARCHAR(1000);
DECLARE VARIABLE FIRST_K VARCHAR(1000);
DECLARE VARIABLE GROUP_H BIGINT;
DECLARE VARIABLE G INTEGER = 0;
DECLARE VARIABLE STARTED SMALLINT = 0;
DECLARE VARIABLE MIXED SMALLINT = 0;
DECLARE VARIABLE WAITING INTEGER = 0;
BEGIN
  DELETE FROM T_AD00050 WHERE MANDAT = :MANDAT;
  DELETE FROM T_AD00051;
  FOR SELECT D.ADRNUM, HASH(D.MARKEY), HASH(LEFT(D.MARKEY, 14)), HASH(SUBSTRING(D.MARKEY FROM 15 FOR 14))
      FROM (SELECT A.ADRNUM, F_AD00050K(:MARTYP, A.FIRNAM, A.ADA_01, A.PLZ_01, A.ORT_01) AS MARKEY
            FROM T_AD00001 A
            WHERE A.MANDAT = :MANDAT AND COALESCE(A.PRIVAT, 'F') <> 'T' AND COALESCE(A.PARNUM, -1) = -1
              AND TRIM(COALESCE(A.FIRNAM, '')) <> '') D
      ORDER BY 2, 3, 4 INTO :N, :H, :H2, :H3 DO
  BEGIN
    IF (H IS NOT DISTINCT FROM LAST_H AND H2 IS NOT DISTINCT FROM LAST_H2 AND H3 IS NOT DISTINCT FROM LAST_H3) THEN
    BEGIN
      RUN = RUN + 1;
      IF (RUN = 2) THEN
        INSERT INTO T_AD00051 (MANDAT, ADRNUM, MARHSH, MARHS2, MARHS3) VALUES (:MANDAT, :FIRST_N, :H, :H2, :H3);
      INSERT INTO T_AD00051 (MANDAT, ADRNUM, MARHSH, MARHS2, MARHS3) VALUES (:MANDAT, :N, :H, :H2, :H3);
    END
    ELSE
    BEGIN
      RUN = 1;
      FIRST_N = N;
      LAST_H = H;
      LAST_H2 = H2;
      LAST_H3 = H3;
    END
  END
  -- The groups in the order of their hashes, each address in the order of
  -- its number; only the hash and the number are sorted, the key and the
  -- columns are read by the address's key. A hash that stands for two
  -- different keys gives its number to the next group and its rows wait
  -- to be sorted by their keys.
  FOR SELECT C.MARHSH, C.MARHS2, C.MARHS3, C.ADRNUM FROM T_AD00051 C
      ORDER BY C.MARHSH, C.MARHS2, C.MARHS3, C.ADRNUM INTO :H, :H2, :H3, :N DO
  BEGIN
    SELECT F_AD00050K(:MARTYP, A.FIRNAM, A.ADA_01, A.PLZ_01, A.ORT_01)
    FROM T_AD00001 A WHERE A.MANDAT = :MANDAT AND A.ADRNUM = :N INTO :K;
    IF (STARTED = 0 OR H IS DISTINCT FROM GROUP_H OR H2 IS DISTINCT FROM GROUP_H2 OR H3 IS DISTINCT FROM GROUP_H3) THEN
    BEGIN
      STARTED = 1;
      GROUP_H = H;
      GROUP_H2 = H2;
      GROUP_H3 = H3;
      FIRST_K = K;
      MIXED = 0;
      G = G + 1;
    END
    IF (MIXED = 0 AND (K IS NULL OR FIRST_K IS NULL OR K <> FIRST_K)) THEN
    BEGIN
      -- The hash stands for several keys: its rows wait under a number of
      -- their own below zero until they are sorted by their keys.
      MIXED = 1;
      WAITING = WAITING - 1;
      UPDATE T_AD00050 SET MARNUM = :WAITING WHERE MANDAT = :MANDAT AND MARNUM = :G;
      G = G - 1;
    END
    INSERT INTO T_AD00050 (MANDAT, ADRNUM, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT, ADA_01, ADB_01, PLZ_01, ORT_01,
                           REG_01, LNT_01, MARKEY, MARNUM, MARFLG)
    SELECT A.MANDAT, A.ADRNUM, A.ANRTXT, A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT, A.ADA_01, A.ADB_01, A.PLZ_01,
           A.ORT_01, A.REG_01, A.LNT_01, :K, IIF(:MIXED = 1, :WAITING, :G), 'T'
    FROM T_AD00001 A WHERE A.MANDAT = :MANDAT AND A.ADRNUM = :N;
  END
  -- Each hash of several keys: a group per key of two or more addresses,
  -- numbered after the others; an address alone with its key goes.
  WHILE (WAITING < 0) DO
  BEGIN
    RUN = 0;
    FOR SELECT ADRNUM, MARKEY FROM T_AD00050 WHERE MANDAT = :MANDAT AND MARNUM = :WAITING ORDER BY MARKEY, ADRNUM
        INTO :N, :K DO
    BEGIN
      IF (RUN > 0 AND K = FIRST_K) THEN
      BEGIN
        RUN = RUN + 1;
        IF (RUN = 2) THEN
        BEGIN
          G = G + 1;
          UPDATE T_AD00050 SET MARNUM = :G WHERE MANDAT = :MANDAT AND ADRNUM = :FIRST_N;
        END
        UPDATE T_AD00050 SET MARNUM = :G WHERE MANDAT = :MANDAT AND ADRNUM = :N;
      END
      ELSE
      BEGIN
        RUN = 1;
        FIRST_N = N;
        FIRST_K = K;
      END
    END
    DELETE FROM T_AD00050 WHERE MANDAT = :MANDAT AND MARNUM = :WAITING;
    WAITING = WAITING + 1;
  END
  DELETE FROM T_AD00051;
END^

-- Each group becomes one company: a ticked address without first and last
-- name is the company (the lowest number of them), else a new business
-- address with the group's company name and the business address of its
-- first ticked address is made; the other ticked addresses become its
-- persons. A group without ticks stays as it is.
CREATE OR ALTER PROCEDURE P_AD00050C (MANDAT INTEGER)
AS
DECLARE VARIABLE G INTEGER;
DECLARE VARIABLE FIRST_ADRNUM INTEGER;
DECLARE VARIABLE COMPANY INTEGER;
BEGIN
  FOR SELECT MARNUM, MIN(ADRNUM) FROM T_AD00050
      WHERE MANDAT = :MANDAT AND MARFLG = 'T' GROUP BY MARNUM INTO :G, :FIRST_ADRNUM DO
  BEGIN
    COMPANY = NULL;
    SELECT MIN(W.ADRNUM) FROM T_AD00050 W
    WHERE W.MANDAT = :MANDAT AND W.MARNUM = :G AND W.MARFLG = 'T'
      AND TRIM(COALESCE(W.VORNAM, '')) = '' AND TRIM(COALESCE(W.NACNAM, '')) = ''
    INTO :COMPANY;
    IF (COMPANY IS NULL) THEN
    BEGIN
      SELECT ADRNUM FROM P_AD00001N(:MANDAT) INTO :COMPANY;
      INSERT INTO T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, SYSDAT, PRIVAT, FIRNAM, ADA_01, ADB_01, PLZ_01, ORT_01,
                             REG_01, LND_01, LNT_01, HAUADR, ALY_01, TLY_01, TLY_02, TLY_03, TLY_04, ELY_01, WLY_01)
      SELECT MANDAT, :COMPANY, -1, USER, CURRENT_TIMESTAMP, 'F', FIRNAM, ADA_01, ADB_01, PLZ_01, ORT_01, REG_01,
             LND_01, LNT_01, 1, 1, 1, 4, 6, 9, 1, 1
      FROM T_AD00001 WHERE MANDAT = :MANDAT AND ADRNUM = :FIRST_ADRNUM;
    END
    UPDATE T_AD00001 SET PARNUM = :COMPANY
    WHERE MANDAT = :MANDAT AND ADRNUM <> :COMPANY
      AND ADRNUM IN (SELECT W.ADRNUM FROM T_AD00050 W WHERE W.MANDAT = :MANDAT AND W.MARNUM = :G AND W.MARFLG = 'T');
  END
  DELETE FROM T_AD00050 WHERE MANDAT = :MANDAT;
END^

CREATE OR ALTER PROCEDURE P_AD00060A (MANDAT INTEGER)
AS
BEGIN
  DELETE FROM T_AD00060 WHERE MANDAT = :MANDAT;
END^

-- Duplicates: the addresses whose key under the rule is the same but for
-- case and outer blanks (1 last name, 2 first and last name, 3 last name
-- and company, 4 first, last name and company, 5 last name and address,
-- 6 first, last name and address, 7 last name and postcode, 8 first, last
-- name and postcode, 9 business e-mail, 10 private e-mail); an address
-- without last name (or without the e-mail address of rules 9 and 10)
-- belongs to no group. The oldest address of a group (lowest number) is
-- kept, the others are proposed for deletion.
CREATE OR ALTER PROCEDURE P_AD00060B (MANDAT INTEGER, MARTYP INTEGER)
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE H BIGINT;
DECLARE VARIABLE LAST_H BIGINT;
DECLARE VARIABLE H2 BIGINT;
DECLARE VARIABLE H3 BIGINT;
DECLARE VARIABLE LAST_H2 BIGINT;
DECLARE VARIABLE LAST_H3 BIGINT;
DECLARE VARIABLE GROUP_H2 BIGINT;
DECLARE VARIABLE GROUP_H3 BIGINT;
DECLARE VARIABLE FIRST_N INTEGER;
DECLARE VARIABLE RUN INTEGER = 0;
DECLARE VARIABLE K VARCHAR(1000);
DECLARE VARIABLE FIRST_K VARCHAR(1000);
DECLARE VARIABLE GROUP_H BIGINT;
DECLARE VARIABLE G INTEGER = 0;
DECLARE VARIABLE STARTED SMALLINT = 0;
DECLARE VARIABLE MIXED SMALLINT = 0;
DECLARE VARIABLE WAITING INTEGER = 0;
BEGIN
  DELETE FROM T_AD00060 WHERE MANDAT = :MANDAT;
  DELETE FROM T_AD00051;
  FOR SELECT D.ADRNUM, HASH(D.MARKEY), HASH(LEFT(D.MARKEY, 14)), HASH(SUBSTRING(D.MARKEY FROM 15 FOR 14))
      FROM (SELECT A.ADRNUM,
                   F_AD00060K(:MARTYP, A.VORNAM, A.NACNAM, A.FIRNAM, A.ADA_01, A.PLZ_01, A.ORT_01, A.EMA_01,
                              A.EMA_03) AS MARKEY
            FROM T_AD00001 A
            WHERE A.MANDAT = :MANDAT AND TRIM(COALESCE(CASE :MARTYP WHEN 9 THEN A.EMA_01 WHEN 10 THEN A.EMA_03 ELSE A.NACNAM END, '')) <> '') D
      ORDER BY 2, 3, 4 INTO :N, :H, :H2, :H3 DO
  BEGIN
    IF (H IS NOT DISTINCT FROM LAST_H AND H2 IS NOT DISTINCT FROM LAST_H2 AND H3 IS NOT DISTINCT FROM LAST_H3) THEN
    BEGIN
      RUN = RUN + 1;
      IF (RUN = 2) THEN
        INSERT INTO T_AD00051 (MANDAT, ADRNUM, MARHSH, MARHS2, MARHS3) VALUES (:MANDAT, :FIRST_N, :H, :H2, :H3);
      INSERT INTO T_AD00051 (MANDAT, ADRNUM, MARHSH, MARHS2, MARHS3) VALUES (:MANDAT, :N, :H, :H2, :H3);
    END
    ELSE
    BEGIN
      RUN = 1;
      FIRST_N = N;
      LAST_H = H;
      LAST_H2 = H2;
      LAST_H3 = H3;
    END
  END
  -- The groups in the order of their hashes, each address in the order of
  -- its number (the first is kept, the others are proposed for deletion);
  -- only the hash and the number are sorted, the key and the columns are
  -- read by the address's key. A hash that stands for two different keys
  -- gives its number to the next group and its rows wait to be sorted by
  -- their keys.
  FOR SELECT C.MARHSH, C.MARHS2, C.MARHS3, C.ADRNUM FROM T_AD00051 C
      ORDER BY C.MARHSH, C.MARHS2, C.MARHS3, C.ADRNUM INTO :H, :H2, :H3, :N DO
  BEGIN
    SELECT F_AD00060K(:MARTYP, A.VORNAM, A.NACNAM, A.FIRNAM, A.ADA_01, A.PLZ_01, A.ORT_01, A.EMA_01, A.EMA_03)
    FROM T_AD00001 A WHERE A.MANDAT = :MANDAT AND A.ADRNUM = :N INTO :K;
    IF (STARTED = 0 OR H IS DISTINCT FROM GROUP_H OR H2 IS DISTINCT FROM GROUP_H2 OR H3 IS DISTINCT FROM GROUP_H3) THEN
    BEGIN
      STARTED = 1;
      GROUP_H = H;
      GROUP_H2 = H2;
      GROUP_H3 = H3;
      FIRST_K = K;
      MIXED = 0;
      G = G + 1;
      RUN = 0;
    END
    RUN = RUN + 1;
    IF (MIXED = 0 AND (K IS NULL OR FIRST_K IS NULL OR K <> FIRST_K)) THEN
    BEGIN
      -- The hash stands for several keys: its rows wait under a number of
      -- their own below zero until they are sorted by their keys.
      MIXED = 1;
      WAITING = WAITING - 1;
      UPDATE T_AD00060 SET MARNUM = :WAITING WHERE MANDAT = :MANDAT AND MARNUM = :G;
      G = G - 1;
    END
    INSERT INTO T_AD00060 (MANDAT, ADRNUM, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT, ADA_01, ADB_01, PLZ_01, ORT_01,
                           REG_01, LND_01, LNT_01, LNG_01, LGT_01, EMA_01, EMA_03, MARTYP, MARKEY, MARNUM, MARFLG)
    SELECT A.MANDAT, A.ADRNUM, A.ANRTXT, A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT, A.ADA_01, A.ADB_01, A.PLZ_01,
           A.ORT_01, A.REG_01, A.LND_01, A.LNT_01, A.LNG_01, A.LGT_01, A.EMA_01, A.EMA_03, :MARTYP, :K,
           IIF(:MIXED = 1, :WAITING, :G), IIF(:RUN = 1, 'F', 'T')
    FROM T_AD00001 A WHERE A.MANDAT = :MANDAT AND A.ADRNUM = :N;
  END
  -- Each hash of several keys: a group per key of two or more addresses,
  -- numbered after the others, its lowest number kept; an address alone
  -- with its key goes.
  WHILE (WAITING < 0) DO
  BEGIN
    RUN = 0;
    FOR SELECT ADRNUM, MARKEY FROM T_AD00060 WHERE MANDAT = :MANDAT AND MARNUM = :WAITING ORDER BY MARKEY, ADRNUM
        INTO :N, :K DO
    BEGIN
      IF (RUN > 0 AND K = FIRST_K) THEN
      BEGIN
        RUN = RUN + 1;
        IF (RUN = 2) THEN
        BEGIN
          G = G + 1;
          UPDATE T_AD00060 SET MARNUM = :G, MARFLG = 'F' WHERE MANDAT = :MANDAT AND ADRNUM = :FIRST_N;
        END
        UPDATE T_AD00060 SET MARNUM = :G, MARFLG = 'T' WHERE MANDAT = :MANDAT AND ADRNUM = :N;
      END
      ELSE
      BEGIN
        RUN = 1;
        FIRST_N = N;
        FIRST_K = K;
      END
    END
    DELETE FROM T_AD00060 WHERE MANDAT = :MANDAT AND MARNUM = :WAITING;
    WAITING = WAITING + 1;
  END
  DELETE FROM T_AD00051;
END^

CREATE OR ALTER PROCEDURE P_AD00060C (MANDAT INTEGER)
AS
BEGIN
  DELETE FROM T_AD00001
  WHERE MANDAT = :MANDAT
    AND ADRNUM IN (SELECT W.ADRNUM FROM T_AD00060 W WHERE W.MANDAT = :MANDAT AND W.MARFLG = 'T');
  DELETE FROM T_AD00060 WHERE MANDAT = :MANDAT;
END^
SET TERM ; ^

GRANT ALL ON T_AD00050 TO PROCEDURE P_AD00050A;
GRANT ALL ON T_AD00050 TO PROCEDURE P_AD00050B;
GRANT EXECUTE ON FUNCTION F_AD00050K TO PROCEDURE P_AD00050B;
GRANT ALL ON T_AD00050 TO PROCEDURE P_AD00050C;
GRANT ALL ON T_AD00060 TO PROCEDURE P_AD00060A;
GRANT ALL ON T_AD00060 TO PROCEDURE P_AD00060B;
GRANT EXECUTE ON FUNCTION F_AD00060K TO PROCEDURE P_AD00060B;
GRANT ALL ON T_AD00060 TO PROCEDURE P_AD00060C;
GRANT ALL ON T_AD00051 TO PROCEDURE P_AD00050B;
GRANT ALL ON T_AD00051 TO PROCEDURE P_AD00060B;
GRANT SELECT ON T_AD00001 TO PROCEDURE P_AD00050B;
GRANT SELECT ON T_AD00001 TO PROCEDURE P_AD00060B;
GRANT SELECT, INSERT, UPDATE ON T_AD00001 TO PROCEDURE P_AD00050C;
GRANT EXECUTE ON PROCEDURE P_AD00001N TO PROCEDURE P_AD00050C;
GRANT SELECT, DELETE ON T_AD00001 TO PROCEDURE P_AD00060C;
