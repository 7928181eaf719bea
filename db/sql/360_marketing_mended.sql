-- version 1.57.0
-- Mended marketing data of installed databases.

-- Domain texts hold real domain names (up to 253 characters), not only
-- endings like ".de".
ALTER TABLE T_ST00802 ALTER INDTXT TYPE VARCHAR(253);

-- Page hits are counts: none below zero, whatever client writes them.
ALTER TABLE T_IN00010 ADD CONSTRAINT C_IN00010_COUNTS CHECK (
  COALESCE(INT_00, 0) >= 0 AND COALESCE(INT_01, 0) >= 0 AND COALESCE(INT_02, 0) >= 0 AND COALESCE(INT_03, 0) >= 0
  AND COALESCE(INT_04, 0) >= 0 AND COALESCE(INT_05, 0) >= 0 AND COALESCE(INT_06, 0) >= 0 AND COALESCE(INT_07, 0) >= 0
  AND COALESCE(INT_08, 0) >= 0 AND COALESCE(INT_09, 0) >= 0 AND COALESCE(INT_10, 0) >= 0 AND COALESCE(INT_11, 0) >= 0
  AND COALESCE(INT_12, 0) >= 0 AND COALESCE(INT_13, 0) >= 0 AND COALESCE(INT_14, 0) >= 0 AND COALESCE(INT_15, 0) >= 0
  AND COALESCE(INT_16, 0) >= 0 AND COALESCE(INT_17, 0) >= 0 AND COALESCE(INT_18, 0) >= 0 AND COALESCE(INT_19, 0) >= 0
  AND COALESCE(INT_20, 0) >= 0 AND COALESCE(INT_21, 0) >= 0 AND COALESCE(INT_22, 0) >= 0 AND COALESCE(INT_23, 0) >= 0);

-- The contacts that deleted campaigns left behind (the campaign now takes
-- them with it).
DELETE FROM T_KT00001 K WHERE K.REFTYP = 'KAM'
  AND NOT EXISTS (SELECT 1 FROM T_MA00001 M WHERE M.MANDAT = K.MANDAT AND M.KAMNUM = K.REFNUM);
