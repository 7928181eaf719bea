-- version 1.16.0
-- A starter set of the choice lists a German firm needs for its first
-- addresses and contacts: salutations, countries, contact results, ways and
-- topics of the first tenant. A list is filled only while it is empty, so an
-- upgraded database keeps the lists its users made; the users change the
-- rows like any others.

-- Salutations with their letter salutations (formal, personal, address
-- line, short).
INSERT INTO T_ST00100 (MANDAT, ANREDE, ANRTXT, ANF_01, ANF_02, ANF_03, ANF_04)
  SELECT 1, N, T, F1, F2, F3, F4 FROM (
    SELECT 1 AS N, 'Herr' AS T, 'Sehr geehrter Herr' AS F1, 'Lieber' AS F2, 'Herrn' AS F3, 'Herr' AS F4
      FROM RDB$DATABASE
    UNION ALL SELECT 2, 'Frau', 'Sehr geehrte Frau', 'Liebe', 'Frau', 'Frau' FROM RDB$DATABASE
    UNION ALL SELECT 3, 'Firma', 'Sehr geehrte Damen und Herren', 'Sehr geehrte Damen und Herren', 'Firma', ''
      FROM RDB$DATABASE) R
  WHERE EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1) AND NOT EXISTS (SELECT 1 FROM T_ST00100 WHERE MANDAT = 1);

-- Countries: Germany and its neighbours with their abbreviations.
INSERT INTO T_ST00102 (MANDAT, LNDNUM, LNDTXT, LNDABK)
  SELECT 1, N, T, A FROM (
    SELECT 1 AS N, 'Deutschland' AS T, 'D' AS A FROM RDB$DATABASE
    UNION ALL SELECT 2, 'Österreich', 'A' FROM RDB$DATABASE
    UNION ALL SELECT 3, 'Schweiz', 'CH' FROM RDB$DATABASE
    UNION ALL SELECT 4, 'Niederlande', 'NL' FROM RDB$DATABASE
    UNION ALL SELECT 5, 'Belgien', 'B' FROM RDB$DATABASE
    UNION ALL SELECT 6, 'Luxemburg', 'L' FROM RDB$DATABASE
    UNION ALL SELECT 7, 'Frankreich', 'F' FROM RDB$DATABASE
    UNION ALL SELECT 8, 'Dänemark', 'DK' FROM RDB$DATABASE
    UNION ALL SELECT 9, 'Polen', 'PL' FROM RDB$DATABASE
    UNION ALL SELECT 10, 'Tschechien', 'CZ' FROM RDB$DATABASE
    UNION ALL SELECT 11, 'Italien', 'I' FROM RDB$DATABASE
    UNION ALL SELECT 12, 'Vereinigtes Königreich', 'GB' FROM RDB$DATABASE
    UNION ALL SELECT 13, 'Vereinigte Staaten', 'USA' FROM RDB$DATABASE) R
  WHERE EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1) AND NOT EXISTS (SELECT 1 FROM T_ST00102 WHERE MANDAT = 1);

-- Contact results with their assessment (0 neutral, 1 positive, 2 negative).
INSERT INTO T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP)
  SELECT 1, N, T, E FROM (
    SELECT 1 AS N, 'Interesse' AS T, 1 AS E FROM RDB$DATABASE
    UNION ALL SELECT 2, 'Auftrag erteilt', 1 FROM RDB$DATABASE
    UNION ALL SELECT 3, 'Rückruf vereinbart', 0 FROM RDB$DATABASE
    UNION ALL SELECT 4, 'Informationen gesendet', 0 FROM RDB$DATABASE
    UNION ALL SELECT 5, 'Nicht erreicht', 0 FROM RDB$DATABASE
    UNION ALL SELECT 6, 'Kein Interesse', 2 FROM RDB$DATABASE
    UNION ALL SELECT 7, 'Absage', 2 FROM RDB$DATABASE) R
  WHERE EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1) AND NOT EXISTS (SELECT 1 FROM T_ST00200 WHERE MANDAT = 1);

-- Contact ways with their pictures (0 telephone, 1 letter, 2 e-mail, 3 fax,
-- 4 visit, 5 fair, 6 web, 7 text message, 8 other).
INSERT INTO T_ST00201 (MANDAT, ERGWEG, ERWTXT, ERWICO)
  SELECT 1, N, T, P FROM (
    SELECT 1 AS N, 'Telefon' AS T, 0 AS P FROM RDB$DATABASE
    UNION ALL SELECT 2, 'Brief', 1 FROM RDB$DATABASE
    UNION ALL SELECT 3, 'E-Mail', 2 FROM RDB$DATABASE
    UNION ALL SELECT 4, 'Fax', 3 FROM RDB$DATABASE
    UNION ALL SELECT 5, 'Besuch', 4 FROM RDB$DATABASE
    UNION ALL SELECT 6, 'Messe', 5 FROM RDB$DATABASE
    UNION ALL SELECT 7, 'Internet', 6 FROM RDB$DATABASE
    UNION ALL SELECT 8, 'Sonstiges', 8 FROM RDB$DATABASE) R
  WHERE EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1) AND NOT EXISTS (SELECT 1 FROM T_ST00201 WHERE MANDAT = 1);

-- Contact topics.
INSERT INTO T_ST00202 (MANDAT, ERGTHE, ERTTXT)
  SELECT 1, N, T FROM (
    SELECT 1 AS N, 'Anfrage' AS T FROM RDB$DATABASE
    UNION ALL SELECT 2, 'Angebot' FROM RDB$DATABASE
    UNION ALL SELECT 3, 'Auftrag' FROM RDB$DATABASE
    UNION ALL SELECT 4, 'Rechnung' FROM RDB$DATABASE
    UNION ALL SELECT 5, 'Reklamation' FROM RDB$DATABASE
    UNION ALL SELECT 6, 'Termin' FROM RDB$DATABASE
    UNION ALL SELECT 7, 'Allgemein' FROM RDB$DATABASE) R
  WHERE EXISTS (SELECT 1 FROM T_ST00001 WHERE MANDAT = 1) AND NOT EXISTS (SELECT 1 FROM T_ST00202 WHERE MANDAT = 1);
