-- version 1.65.0
-- The places among the participants of appointments and to-dos that
-- addresses deleted before left behind (a deleted address now takes its
-- own with it, TR_AD00001AD): nobody can see or reach them.
DELETE FROM T_CL00002 P
  WHERE NOT EXISTS (SELECT 1 FROM T_AD00001 A WHERE A.MANDAT = P.MANDAT AND A.ADRNUM = P.ADRNUM);
DELETE FROM T_TD00002 P
  WHERE NOT EXISTS (SELECT 1 FROM T_AD00001 A WHERE A.MANDAT = P.MANDAT AND A.ADRNUM = P.ADRNUM);
