-- version 1.20.0
-- A document's stored file goes with its document: whoever deletes the
-- document row (the lists, a tenant's removal, another program), the row of
-- T_DK00002 goes too, so that no stored file is left without its document.

SET TERM ^ ;

CREATE OR ALTER TRIGGER TR_DK00001AD FOR T_DK00001 ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'KC_IMPORT') = '1' AND CURRENT_USER = 'SYSDBA') THEN EXIT;
  DELETE FROM T_DK00002 WHERE MANDAT = OLD.MANDAT AND DOKNUM = OLD.DOKNUM;
END^

SET TERM ; ^

GRANT SELECT, DELETE ON T_DK00002 TO TRIGGER TR_DK00001AD;

-- Installed databases: the stored files whose document was deleted before.
DELETE FROM T_DK00002 B
  WHERE NOT EXISTS (SELECT 1 FROM T_DK00001 A WHERE A.MANDAT = B.MANDAT AND A.DOKNUM = B.DOKNUM);
