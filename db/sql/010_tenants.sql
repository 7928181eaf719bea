-- Tenants: every tenant-bound row carries its tenant's number.
CREATE TABLE T_ST00001 (
  MANDAT INTEGER NOT NULL,
  MDTEXT VARCHAR(80)
);
ALTER TABLE T_ST00001 ADD CONSTRAINT PK_ST00001 PRIMARY KEY (MANDAT) USING INDEX I_ST00001A;

-- A new database starts with one tenant.
INSERT INTO T_ST00001 (MANDAT, MDTEXT) VALUES (1, 'Mandant 1');
