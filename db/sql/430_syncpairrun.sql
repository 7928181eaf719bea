-- The moment (UTC) of the run that last left a groupware pair agreeing:
-- an item of a copy of the store (a folder another program keeps, a folder
-- moved or copied) written before it holds no change the pair does not
-- know. Written with every write of a pair; pairs written before have none
-- until their next write. The pairs with the server database keep none.
ALTER TABLE T_EX00001 ADD SYNRUN TIMESTAMP;
ALTER TABLE T_EX00010 ADD SYNRUN TIMESTAMP;
ALTER TABLE T_EX00020 ADD SYNRUN TIMESTAMP;
