-- What a groupware exchange keeps of a pair besides the partner's time and
-- content tag: the moment (UTC) of the local record's last change as the run
-- left the pair agreeing (SYNLOC), so that a later run tells a change here by
-- the moment differing from it, whatever either side's clock says; and the
-- partner's UID (SYNUID), by which a copy of the store that another program
-- made (files named by their UID) finds the pairs it goes on with. Both stay
-- empty for the pairs with the server database.
ALTER TABLE T_EX00001 ADD SYNLOC TIMESTAMP;
ALTER TABLE T_EX00010 ADD SYNLOC TIMESTAMP;
ALTER TABLE T_EX00020 ADD SYNLOC TIMESTAMP;
ALTER TABLE T_EX00001 ADD SYNUID VARCHAR(300);
ALTER TABLE T_EX00010 ADD SYNUID VARCHAR(300);
ALTER TABLE T_EX00020 ADD SYNUID VARCHAR(300);
