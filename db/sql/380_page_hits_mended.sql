-- version 1.60.0
-- Page hits counted below zero before the database refused such counts
-- (C_IN00010_COUNTS does not look at rows stored before it): each such hour
-- becomes 0 and the day's total is summed again from its hours
-- (TR_IN00010BIU), so that the totals no longer shrink and the day can be
-- changed again. An empty hour stays empty.
UPDATE T_IN00010 SET
  INT_00 = MAXVALUE(INT_00, 0),
  INT_01 = MAXVALUE(INT_01, 0),
  INT_02 = MAXVALUE(INT_02, 0),
  INT_03 = MAXVALUE(INT_03, 0),
  INT_04 = MAXVALUE(INT_04, 0),
  INT_05 = MAXVALUE(INT_05, 0),
  INT_06 = MAXVALUE(INT_06, 0),
  INT_07 = MAXVALUE(INT_07, 0),
  INT_08 = MAXVALUE(INT_08, 0),
  INT_09 = MAXVALUE(INT_09, 0),
  INT_10 = MAXVALUE(INT_10, 0),
  INT_11 = MAXVALUE(INT_11, 0),
  INT_12 = MAXVALUE(INT_12, 0),
  INT_13 = MAXVALUE(INT_13, 0),
  INT_14 = MAXVALUE(INT_14, 0),
  INT_15 = MAXVALUE(INT_15, 0),
  INT_16 = MAXVALUE(INT_16, 0),
  INT_17 = MAXVALUE(INT_17, 0),
  INT_18 = MAXVALUE(INT_18, 0),
  INT_19 = MAXVALUE(INT_19, 0),
  INT_20 = MAXVALUE(INT_20, 0),
  INT_21 = MAXVALUE(INT_21, 0),
  INT_22 = MAXVALUE(INT_22, 0),
  INT_23 = MAXVALUE(INT_23, 0)
WHERE INT_00 < 0 OR INT_01 < 0 OR INT_02 < 0 OR INT_03 < 0 OR INT_04 < 0 OR INT_05 < 0
   OR INT_06 < 0 OR INT_07 < 0 OR INT_08 < 0 OR INT_09 < 0 OR INT_10 < 0 OR INT_11 < 0
   OR INT_12 < 0 OR INT_13 < 0 OR INT_14 < 0 OR INT_15 < 0 OR INT_16 < 0 OR INT_17 < 0
   OR INT_18 < 0 OR INT_19 < 0 OR INT_20 < 0 OR INT_21 < 0 OR INT_22 < 0 OR INT_23 < 0
   OR INTGES < 0;
