-- New records that an editor put into the database when it opened and that
-- the user has not confirmed yet: one row per record, made with the record
-- and removed when the editor keeps or discards it. A row left behind (the
-- program ended while the editor was open) names a record that the next
-- start of the same user removes, once the session that made it (ATTACH, its
-- attachment) is gone. Every user writes his own rows only: the database
-- sets SYSUSR and ATTACH.
CREATE TABLE T_SY00020 (
  TABNAM VARCHAR(31) NOT NULL,
  KEYCOL VARCHAR(31) NOT NULL,
  MANDAT INTEGER NOT NULL,
  RECNUM INTEGER NOT NULL,
  SYSUSR VARCHAR(31),
  ATTACH BIGINT,
  SYSDAT TIMESTAMP
);
ALTER TABLE T_SY00020 ADD CONSTRAINT PK_SY00020 PRIMARY KEY (TABNAM, MANDAT, RECNUM) USING INDEX I_SY00020A;
CREATE INDEX I_SY00020B ON T_SY00020 (SYSUSR);

CREATE EXCEPTION E_SY00020 'Sie dürfen nur Ihre eigenen offenen Datensätze ändern.';

SET TERM ^ ;

CREATE OR ALTER TRIGGER TR_SY00020BIUD FOR T_SY00020 ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'KC_IMPORT') = '1' AND CURRENT_USER = 'SYSDBA') THEN EXIT;
  IF (INSERTING) THEN
  BEGIN
    NEW.SYSUSR = CURRENT_USER;
    NEW.ATTACH = CURRENT_CONNECTION;
    NEW.SYSDAT = CURRENT_TIMESTAMP;
    EXIT;
  END
  IF (OLD.SYSUSR IS DISTINCT FROM CURRENT_USER AND CURRENT_USER <> 'SYSDBA') THEN
    EXCEPTION E_SY00020;
  IF (UPDATING) THEN
  BEGIN
    NEW.SYSUSR = OLD.SYSUSR;
    NEW.ATTACH = OLD.ATTACH;
  END
END^

SET TERM ; ^

GRANT USAGE ON EXCEPTION E_SY00020 TO TRIGGER TR_SY00020BIUD;
-- Every user keeps his own rows (the trigger sees to it), whatever rights
-- the administrator gave him on the tables of the program.
GRANT SELECT, INSERT, DELETE ON T_SY00020 TO PUBLIC;
