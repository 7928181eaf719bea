-- The partner's time of a groupware pair as a moment in UTC (SYNUTC),
-- written beside SYNDAT, which keeps it as the wall-clock time of the
-- machine that ran the exchange: a run in another zone (a laptop taken
-- abroad, one database used in two zones) read SYNDAT shifted by the zones'
-- difference. Pairs written before have none and are read by SYNDAT until
-- their next write; the pairs with the server database keep neither.
ALTER TABLE T_EX00001 ADD SYNUTC TIMESTAMP;
ALTER TABLE T_EX00010 ADD SYNUTC TIMESTAMP;
ALTER TABLE T_EX00020 ADD SYNUTC TIMESTAMP;
