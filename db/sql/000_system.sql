-- System tables: the schema version.
CREATE TABLE T_SY10000 (
  VERSIO VARCHAR(20) NOT NULL
);
