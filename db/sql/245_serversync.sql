-- The exchange with the server database writes a record on two databases,
-- each committed on its own. SYNPEN 'T' marks a pair whose partner key was
-- written before the partner itself was committed on the server: the next run
-- looks the partner up and either completes the pair or lets the local record
-- go out again, so that a run ended between the two commits leaves no
-- duplicate behind.
ALTER TABLE T_EX00001 ADD SYNPEN VARCHAR(1) DEFAULT 'F';
ALTER TABLE T_EX00010 ADD SYNPEN VARCHAR(1) DEFAULT 'F';
ALTER TABLE T_EX00020 ADD SYNPEN VARCHAR(1) DEFAULT 'F';
