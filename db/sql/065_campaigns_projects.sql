-- Campaigns and projects as far as the contacts read them: a contact of a
-- campaign ('KAM') or a project ('PRJ') names its record by number, shows
-- its text and offers only the active ones for a new contact. The windows
-- of campaigns and projects add their further columns here.
CREATE TABLE T_MA00001 (
  MANDAT INTEGER NOT NULL,
  KAMNUM INTEGER NOT NULL,
  KAMTXT VARCHAR(50),
  ISACTI VARCHAR(1)
);
ALTER TABLE T_MA00001 ADD CONSTRAINT PK_MA00001 PRIMARY KEY (MANDAT, KAMNUM) USING INDEX I_MA00001A;

CREATE TABLE T_PJ00001 (
  MANDAT INTEGER NOT NULL,
  PRJNUM INTEGER NOT NULL,
  PRJTXT VARCHAR(50),
  ISACTI VARCHAR(1)
);
ALTER TABLE T_PJ00001 ADD CONSTRAINT PK_PJ00001 PRIMARY KEY (MANDAT, PRJNUM) USING INDEX I_PJ00001A;
