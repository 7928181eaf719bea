-- Documents are deleted by the administrator (SYSDBA) alone, whatever client
-- deletes them. Another user removes only the document his own session has
-- just made (the document editor's new record given up at once); a tenant
-- being deleted takes its documents.

CREATE EXCEPTION E_DK00001 'Löschen nur als "SYSDBA" möglich.';

SET TERM ^ ;

-- The document this session inserted last, as "tenant:number".
CREATE TRIGGER TR_DK00001AI FOR T_DK00001 ACTIVE AFTER INSERT POSITION 90 AS
DECLARE VARIABLE R INTEGER;
BEGIN
  R = RDB$SET_CONTEXT('USER_SESSION', 'KC_DK00001_NEW', NEW.MANDAT || ':' || NEW.DOKNUM);
END^

CREATE TRIGGER TR_DK00001BD FOR T_DK00001 ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (CURRENT_USER = 'SYSDBA') THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = OLD.MANDAT)) THEN EXIT;
  IF (OLD.CREUSR = CURRENT_USER
      AND RDB$GET_CONTEXT('USER_SESSION', 'KC_DK00001_NEW') = OLD.MANDAT || ':' || OLD.DOKNUM) THEN EXIT;
  EXCEPTION E_DK00001;
END^

SET TERM ; ^

GRANT SELECT ON T_ST00001 TO TRIGGER TR_DK00001BD;
GRANT USAGE ON EXCEPTION E_DK00001 TO TRIGGER TR_DK00001BD;
