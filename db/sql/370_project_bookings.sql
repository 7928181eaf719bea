-- version 1.54.0
-- The bookings of a deleted item went nowhere before its triggers took them
-- along (110_time.sql): they kept counting for the members, the project's
-- values at the members' rates and the staff hours, but for no item. An
-- installed database removes those of open days (on or after the tenant's
-- lock date), as deleting the item would now; those of fixed days stay, as
-- the lock date keeps them. The members' actual values follow by the
-- triggers of the bookings.

DELETE FROM T_PJ00030 B
  WHERE NOT EXISTS (SELECT 1 FROM T_PJ00003 I WHERE I.MANDAT = B.MANDAT AND I.PITNUM = B.PITNUM)
    AND B.SYSDAT >= COALESCE((SELECT F.SYSDAT FROM T_TI00010 F WHERE F.MANDAT = B.MANDAT), DATE '2000-01-01');
