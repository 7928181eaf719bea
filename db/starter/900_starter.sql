-- version 1.17.0
-- The lists a new firm starts with, for tenant 1: salutations, countries,
-- and the results, ways and topics of contacts. They are the firm's own
-- from then on, to change and to delete.
--
-- The delivered database is the tests' template with this script applied
-- (db/CMakeLists.txt); the template itself stays without it. An installed
-- database gets the lists with its upgrade to the version above: each list
-- only where tenant 1 is there and the list holds none of its rows, so that
-- a list the user has filled stays as it is. A tenant created later starts
-- with empty lists.
--
-- Each list's rows are inserted in the order given; a new code is the
-- tenant's highest code of the list plus one, as the code table dialogs draw
-- it, and the tables' triggers post their change events.
--
-- The salutations' letter formulas: 1 the salutation of a letter, 2 the
-- line above the name in the postal address, 3 the personal salutation,
-- 4 the salutation of an English letter. The countries carry their ISO
-- 3166 code as abbreviation. The results' assessment is 0 neutral,
-- 1 positive, 2 negative; a way's symbol is the picture of the way list
-- (0 telephone, 1 letter, 2 e-mail, 3 fax, 4 visit, 5 fair, 6 web,
-- 7 text message, 8 other).

SET TERM ^ ;

EXECUTE BLOCK AS
DECLARE VARIABLE T VARCHAR(20);
DECLARE VARIABLE F1 VARCHAR(200);
DECLARE VARIABLE F2 VARCHAR(200);
DECLARE VARIABLE F3 VARCHAR(200);
DECLARE VARIABLE F4 VARCHAR(200);
BEGIN
  IF (EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1)
      AND NOT EXISTS (SELECT 1 FROM T_ST00100 WHERE MANDAT = 1)) THEN
    FOR SELECT T, F1, F2, F3, F4 FROM (
          SELECT 1 N, CAST('Herr' AS VARCHAR(20)) T, CAST('Sehr geehrter Herr' AS VARCHAR(200)) F1,
                 CAST('Herrn' AS VARCHAR(200)) F2, CAST('Lieber Herr' AS VARCHAR(200)) F3,
                 CAST('Dear Mr' AS VARCHAR(200)) F4 FROM RDB$DATABASE
          UNION ALL SELECT 2, 'Frau', 'Sehr geehrte Frau', 'Frau', 'Liebe Frau', 'Dear Ms' FROM RDB$DATABASE
          UNION ALL SELECT 3, 'Firma', 'Sehr geehrte Damen und Herren', 'Firma', 'Sehr geehrte Damen und Herren',
                           'Dear Sir or Madam' FROM RDB$DATABASE
        ) S ORDER BY N
        INTO :T, :F1, :F2, :F3, :F4 DO
      INSERT INTO T_ST00100 (MANDAT, ANREDE, ANRTXT, ANF_01, ANF_02, ANF_03, ANF_04)
        SELECT 1, COALESCE(MAX(ANREDE), 0) + 1, :T, :F1, :F2, :F3, :F4 FROM T_ST00100 WHERE MANDAT = 1;
END^

EXECUTE BLOCK AS
DECLARE VARIABLE T VARCHAR(50);
DECLARE VARIABLE A VARCHAR(5);
BEGIN
  IF (EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1)
      AND NOT EXISTS (SELECT 1 FROM T_ST00102 WHERE MANDAT = 1)) THEN
    FOR SELECT T, A FROM (
          SELECT 1 N, CAST('Deutschland' AS VARCHAR(50)) T, CAST('DE' AS VARCHAR(5)) A FROM RDB$DATABASE
          UNION ALL SELECT 2, 'Österreich', 'AT' FROM RDB$DATABASE
          UNION ALL SELECT 3, 'Schweiz', 'CH' FROM RDB$DATABASE
          UNION ALL SELECT 4, 'Liechtenstein', 'LI' FROM RDB$DATABASE
          UNION ALL SELECT 5, 'Frankreich', 'FR' FROM RDB$DATABASE
          UNION ALL SELECT 6, 'Italien', 'IT' FROM RDB$DATABASE
          UNION ALL SELECT 7, 'Niederlande', 'NL' FROM RDB$DATABASE
          UNION ALL SELECT 8, 'Belgien', 'BE' FROM RDB$DATABASE
          UNION ALL SELECT 9, 'Luxemburg', 'LU' FROM RDB$DATABASE
          UNION ALL SELECT 10, 'Dänemark', 'DK' FROM RDB$DATABASE
          UNION ALL SELECT 11, 'Polen', 'PL' FROM RDB$DATABASE
          UNION ALL SELECT 12, 'Tschechien', 'CZ' FROM RDB$DATABASE
          UNION ALL SELECT 13, 'Spanien', 'ES' FROM RDB$DATABASE
          UNION ALL SELECT 14, 'Vereinigtes Königreich', 'GB' FROM RDB$DATABASE
        ) S ORDER BY N
        INTO :T, :A DO
      INSERT INTO T_ST00102 (MANDAT, LNDNUM, LNDTXT, LNDABK)
        SELECT 1, COALESCE(MAX(LNDNUM), 0) + 1, :T, :A FROM T_ST00102 WHERE MANDAT = 1;
END^

EXECUTE BLOCK AS
DECLARE VARIABLE T VARCHAR(50);
DECLARE VARIABLE V INTEGER;
BEGIN
  IF (EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1)
      AND NOT EXISTS (SELECT 1 FROM T_ST00200 WHERE MANDAT = 1)) THEN
    FOR SELECT T, V FROM (
          SELECT 1 N, CAST('Termin vereinbart' AS VARCHAR(50)) T, 1 V FROM RDB$DATABASE
          UNION ALL SELECT 2, 'Angebot angefordert', 1 FROM RDB$DATABASE
          UNION ALL SELECT 3, 'Auftrag erteilt', 1 FROM RDB$DATABASE
          UNION ALL SELECT 4, 'Interesse', 1 FROM RDB$DATABASE
          UNION ALL SELECT 5, 'Rückruf vereinbart', 0 FROM RDB$DATABASE
          UNION ALL SELECT 6, 'Unterlagen zugesandt', 0 FROM RDB$DATABASE
          UNION ALL SELECT 7, 'Nicht erreicht', 0 FROM RDB$DATABASE
          UNION ALL SELECT 8, 'Kein Interesse', 2 FROM RDB$DATABASE
          UNION ALL SELECT 9, 'Absage', 2 FROM RDB$DATABASE
        ) S ORDER BY N
        INTO :T, :V DO
      INSERT INTO T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP)
        SELECT 1, COALESCE(MAX(ERGEBN), 0) + 1, :T, :V FROM T_ST00200 WHERE MANDAT = 1;
END^

EXECUTE BLOCK AS
DECLARE VARIABLE T VARCHAR(50);
DECLARE VARIABLE V INTEGER;
BEGIN
  IF (EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1)
      AND NOT EXISTS (SELECT 1 FROM T_ST00201 WHERE MANDAT = 1)) THEN
    FOR SELECT T, V FROM (
          SELECT 1 N, CAST('Telefon' AS VARCHAR(50)) T, 0 V FROM RDB$DATABASE
          UNION ALL SELECT 2, 'Brief', 1 FROM RDB$DATABASE
          UNION ALL SELECT 3, 'E-Mail', 2 FROM RDB$DATABASE
          UNION ALL SELECT 4, 'Fax', 3 FROM RDB$DATABASE
          UNION ALL SELECT 5, 'Besuch', 4 FROM RDB$DATABASE
          UNION ALL SELECT 6, 'Messe', 5 FROM RDB$DATABASE
          UNION ALL SELECT 7, 'Internet', 6 FROM RDB$DATABASE
          UNION ALL SELECT 8, 'SMS', 7 FROM RDB$DATABASE
          UNION ALL SELECT 9, 'Sonstiges', 8 FROM RDB$DATABASE
        ) S ORDER BY N
        INTO :T, :V DO
      INSERT INTO T_ST00201 (MANDAT, ERGWEG, ERWTXT, ERWICO)
        SELECT 1, COALESCE(MAX(ERGWEG), 0) + 1, :T, :V FROM T_ST00201 WHERE MANDAT = 1;
END^

EXECUTE BLOCK AS
DECLARE VARIABLE T VARCHAR(50);
BEGIN
  IF (EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1)
      AND NOT EXISTS (SELECT 1 FROM T_ST00202 WHERE MANDAT = 1)) THEN
    FOR SELECT T FROM (
          SELECT 1 N, CAST('Allgemein' AS VARCHAR(50)) T FROM RDB$DATABASE
          UNION ALL SELECT 2, 'Anfrage' FROM RDB$DATABASE
          UNION ALL SELECT 3, 'Angebot' FROM RDB$DATABASE
          UNION ALL SELECT 4, 'Auftrag' FROM RDB$DATABASE
          UNION ALL SELECT 5, 'Beratung' FROM RDB$DATABASE
          UNION ALL SELECT 6, 'Rechnung' FROM RDB$DATABASE
          UNION ALL SELECT 7, 'Reklamation' FROM RDB$DATABASE
          UNION ALL SELECT 8, 'Service' FROM RDB$DATABASE
          UNION ALL SELECT 9, 'Terminabsprache' FROM RDB$DATABASE
        ) S ORDER BY N
        INTO :T DO
      INSERT INTO T_ST00202 (MANDAT, ERGTHE, ERTTXT)
        SELECT 1, COALESCE(MAX(ERGTHE), 0) + 1, :T FROM T_ST00202 WHERE MANDAT = 1;
END^

SET TERM ; ^
