-- version 1.60.0
-- Bookings that plain statements put where the booking procedure never
-- puts them, before the bookings' trigger refused it (110_time.sql): on an
-- operation or an item that does not exist, or under another project than
-- their activity's. They counted for the members and the project's values
-- at the members' rates, but not for the project's hours. An installed
-- database moves those of open days (on or after the tenant's lock date) to
-- their activity's project and removes those without an activity, as the
-- trigger would have; those of fixed days stay, as the lock date keeps
-- them. The roll-ups follow by the triggers of the bookings.

UPDATE T_PJ00030 B
  SET PRJNUM = (SELECT I.PRJNUM FROM T_PJ00003 I WHERE I.MANDAT = B.MANDAT AND I.PITNUM = B.PITNUM)
  WHERE EXISTS (SELECT 1 FROM T_PJ00003 I
                WHERE I.MANDAT = B.MANDAT AND I.PITNUM = B.PITNUM AND I.REFPAR <> -1
                  AND I.PRJNUM IS DISTINCT FROM B.PRJNUM)
    AND B.SYSDAT >= COALESCE((SELECT F.SYSDAT FROM T_TI00010 F WHERE F.MANDAT = B.MANDAT), DATE '2000-01-01');

DELETE FROM T_PJ00030 B
  WHERE NOT EXISTS (SELECT 1 FROM T_PJ00003 I WHERE I.MANDAT = B.MANDAT AND I.PITNUM = B.PITNUM AND I.REFPAR <> -1)
    AND B.SYSDAT >= COALESCE((SELECT F.SYSDAT FROM T_TI00010 F WHERE F.MANDAT = B.MANDAT), DATE '2000-01-01');
