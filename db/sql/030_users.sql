-- Users and their rights. The users table holds one row per database
-- account (no tenant): names, mail settings, hour rates, and the rights and
-- module flags ('T' on, 'F' off) that the program reads after login.
CREATE TABLE T_UR00001 (
  SYSUSR VARCHAR(31) NOT NULL,
  FIRNAM VARCHAR(32),
  MIDNAM VARCHAR(32),
  LASNAM VARCHAR(32),
  EMAADR VARCHAR(200),
  EMADIR VARCHAR(400),
  EMASTX BLOB SUB_TYPE TEXT,
  EMASHT BLOB SUB_TYPE TEXT,
  STSINT NUMERIC(18,2),
  STSEXT NUMERIC(18,2),
  ISACTI CHAR(1) DEFAULT 'F',
  INFREC CHAR(1) DEFAULT 'F',
  INFSEN CHAR(1) DEFAULT 'F',
  ACCEPT CHAR(1) DEFAULT 'F',
  RIGEXP CHAR(1) DEFAULT 'F',
  RIGVER CHAR(1) DEFAULT 'F',
  RIGEMA CHAR(1) DEFAULT 'F',
  MODTIM CHAR(1) DEFAULT 'F',
  MODATR CHAR(1) DEFAULT 'F',
  MODKAM CHAR(1) DEFAULT 'F',
  MODINT CHAR(1) DEFAULT 'F',
  MODPRJ CHAR(1) DEFAULT 'F',
  MODART CHAR(1) DEFAULT 'F',
  MODFIN CHAR(1) DEFAULT 'F',
  MODFAK CHAR(1) DEFAULT 'F',
  MODARC CHAR(1) DEFAULT 'F',
  MODANA CHAR(1) DEFAULT 'F',
  MODUSR CHAR(1) DEFAULT 'F',
  MODSTS CHAR(1) DEFAULT 'F'
);
ALTER TABLE T_UR00001 ADD CONSTRAINT PK_UR00001 PRIMARY KEY (SYSUSR) USING INDEX I_UR00001A;

-- Rights between users within a tenant: RIGHTO is the access of SYSUSR to
-- the appointments and to-dos of DESUSR ("None", "Read", "ReadWrite"),
-- RIGHFR the right of SYSUSR on the records that DESUSR put in ("Read",
-- "ReadWrite").
CREATE TABLE T_UR00002 (
  MANDAT INTEGER NOT NULL,
  SYSUSR VARCHAR(31) NOT NULL,
  DESUSR VARCHAR(31) NOT NULL,
  RIGHTO VARCHAR(20) NOT NULL,
  RIGHFR VARCHAR(20) NOT NULL
);
ALTER TABLE T_UR00002 ADD CONSTRAINT PK_UR00002 PRIMARY KEY (MANDAT, SYSUSR, DESUSR) USING INDEX I_UR00002A;

-- Mail accounts of the users (no tenant).
CREATE TABLE T_UR00004 (
  EMANUM INTEGER NOT NULL,
  SYSUSR VARCHAR(31) NOT NULL,
  ISACTI CHAR(1) DEFAULT 'T',
  ISDEFA CHAR(1) DEFAULT 'F',
  CAPTIO VARCHAR(100),
  ADDRES VARCHAR(250),
  USRNAM VARCHAR(250),
  PASWRD VARCHAR(50),
  SAVPAS CHAR(1) DEFAULT 'T',
  NEDPAS CHAR(1) DEFAULT 'T',
  SENTYP VARCHAR(10),
  POPSER VARCHAR(250),
  POPPOR INTEGER,
  POPTLS VARCHAR(10),
  IMASER VARCHAR(250),
  IMAPOR INTEGER,
  IMATLS VARCHAR(10),
  IMASEN VARCHAR(10),
  IMAPAT VARCHAR(1000),
  SMTSER VARCHAR(250),
  SMTPOR INTEGER,
  SMTTLS VARCHAR(10)
);
ALTER TABLE T_UR00004 ADD CONSTRAINT PK_UR00004 PRIMARY KEY (EMANUM) USING INDEX I_UR00004A;
-- The highest mail account number read from the top of this index: drawing a
-- new number does not read every account.
CREATE DESCENDING INDEX I_UR00004N ON T_UR00004 (EMANUM);

-- Access of a user to a tenant ("None" or "ReadWrite").
CREATE TABLE T_UR00005 (
  MANDAT INTEGER NOT NULL,
  SYSUSR VARCHAR(31) NOT NULL,
  RIGHTO VARCHAR(20) NOT NULL
);
ALTER TABLE T_UR00005 ADD CONSTRAINT PK_UR00005 PRIMARY KEY (MANDAT, SYSUSR) USING INDEX I_UR00005A;

CREATE EXCEPTION E_UR00001 'Sie haben keine Berechtigung.';

SET TERM ^ ;

-- Refuses a caller without the privilege PRIVIL ('I' insert, 'U' update)
-- on the whole table RELNAM. A procedure that writes with its own rights
-- for the caller asks it first: the presets grant such procedures to
-- read-only accounts too, which must not write through them what they may
-- not write themselves. SYSDBA and the role RDB$ADMIN hold every privilege;
-- one given to PUBLIC or to the role of the connection counts, as the
-- engine counts it.
CREATE PROCEDURE P_UR00000P (RELNAM VARCHAR(63), PRIVIL CHAR(1))
AS
BEGIN
  IF (CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN') THEN
    EXIT;
  IF (NOT EXISTS (
        SELECT 1 FROM RDB$USER_PRIVILEGES
        WHERE RDB$OBJECT_TYPE = 0 AND RDB$RELATION_NAME = :RELNAM AND RDB$PRIVILEGE = :PRIVIL
          AND RDB$FIELD_NAME IS NULL
          AND ((RDB$USER_TYPE = 8 AND (RDB$USER = CURRENT_USER OR RDB$USER = 'PUBLIC'))
               OR (RDB$USER_TYPE = 13 AND RDB$USER = CURRENT_ROLE)))) THEN
    EXCEPTION E_UR00001;
END^

-- The users of a tenant as the logged-in user sees them: the logged-in user
-- himself (full rights on his own records), then every other user who may
-- work in the tenant (SYSDBA, and each user with a tenant right other than
-- "None"), with the logged-in user's rights from T_UR00002: RIGHTO on that
-- user's appointments and to-dos ("None" when no row says otherwise), RIGHFR
-- on the records that user put in ("Read" by default). SYSDBA holds
-- "ReadWrite" on everybody.
CREATE PROCEDURE P_UR00002A (MANDAT INTEGER)
RETURNS (
  DESUSR VARCHAR(31),
  FIRNAM VARCHAR(32),
  MIDNAM VARCHAR(32),
  LASNAM VARCHAR(32),
  RIGHTO VARCHAR(20),
  RIGHFR VARCHAR(20))
AS
DECLARE VARIABLE ME VARCHAR(31);
BEGIN
  ME = CURRENT_USER;
  DESUSR = ME;
  FIRNAM = NULL;
  MIDNAM = NULL;
  LASNAM = NULL;
  SELECT FIRNAM, MIDNAM, LASNAM FROM T_UR00001 WHERE SYSUSR = :ME
    INTO :FIRNAM, :MIDNAM, :LASNAM;
  RIGHTO = 'ReadWrite';
  RIGHFR = 'ReadWrite';
  SUSPEND;
  FOR SELECT U.SYSUSR, U.FIRNAM, U.MIDNAM, U.LASNAM, R.RIGHTO, R.RIGHFR
      FROM T_UR00001 U
      LEFT JOIN T_UR00002 R ON R.MANDAT = :MANDAT AND R.SYSUSR = :ME AND R.DESUSR = U.SYSUSR
      WHERE U.SYSUSR <> :ME
        AND (U.SYSUSR = 'SYSDBA'
             OR EXISTS (SELECT 1 FROM T_UR00005 M
                        WHERE M.MANDAT = :MANDAT AND M.SYSUSR = U.SYSUSR AND M.RIGHTO <> 'None'))
      ORDER BY U.SYSUSR
      INTO :DESUSR, :FIRNAM, :MIDNAM, :LASNAM, :RIGHTO, :RIGHFR
  DO BEGIN
    IF (ME = 'SYSDBA') THEN BEGIN
      RIGHTO = 'ReadWrite';
      RIGHFR = 'ReadWrite';
    END ELSE BEGIN
      RIGHTO = COALESCE(RIGHTO, 'None');
      RIGHFR = COALESCE(RIGHFR, 'Read');
    END
    SUSPEND;
  END
END^

-- Whether SYSUSR may change the appointments and to-dos of DESUSR within the
-- tenant: his own always, SYSDBA everybody's, otherwise by the "ReadWrite"
-- right of T_UR00002 (with READOK 'T' a "Read" right suffices).
CREATE PROCEDURE P_UR00002B (MANDAT INTEGER, SYSUSR VARCHAR(31), DESUSR VARCHAR(31), READOK CHAR(1))
RETURNS (HASRIG CHAR(1))
AS
DECLARE VARIABLE R VARCHAR(20);
BEGIN
  HASRIG = 'F';
  IF (SYSUSR = DESUSR OR SYSUSR = 'SYSDBA') THEN
    HASRIG = 'T';
  ELSE BEGIN
    R = NULL;
    SELECT RIGHTO FROM T_UR00002
      WHERE MANDAT = :MANDAT AND SYSUSR = :SYSUSR AND DESUSR = :DESUSR
      INTO :R;
    IF (R = 'ReadWrite' OR (READOK = 'T' AND R = 'Read')) THEN
      HASRIG = 'T';
  END
  SUSPEND;
END^

-- The next free mail account number.
CREATE PROCEDURE P_UR00004N
RETURNS (EMANUM INTEGER)
AS
BEGIN
  SELECT COALESCE(MAX(EMANUM), 0) + 1 FROM T_UR00004 INTO :EMANUM;
  SUSPEND;
END^

SET TERM ; ^

-- The procedures read the tables on their own rights: a user needs only the
-- right to execute them.
GRANT SELECT ON T_UR00001 TO PROCEDURE P_UR00002A;
GRANT SELECT ON T_UR00002 TO PROCEDURE P_UR00002A;
GRANT SELECT ON T_UR00005 TO PROCEDURE P_UR00002A;
GRANT SELECT ON T_UR00002 TO PROCEDURE P_UR00002B;
GRANT SELECT ON T_UR00004 TO PROCEDURE P_UR00004N;
GRANT USAGE ON EXCEPTION E_UR00001 TO PROCEDURE P_UR00000P;
