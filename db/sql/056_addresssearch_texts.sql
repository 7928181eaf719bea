-- version 1.18.0
-- The search pieces keep the texts they were made of (T_AD00092) and are
-- removed by their keys: the second index of the pieces goes, and the
-- pieces are written anew (without the mark of complete pieces the upgrade
-- writes them all, the texts with them).
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'I_AD00090B')) THEN
    EXECUTE STATEMENT 'DROP INDEX I_AD00090B';
END^
SET TERM ; ^
DELETE FROM T_AD00090 WHERE MANDAT = -1;
