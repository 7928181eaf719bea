-- The address import: the numbers of a whole file's addresses are drawn as
-- one block, so that the import does not look for the tenant's highest
-- number once per address.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE P_AD00001R (MANDAT INTEGER, N INTEGER)
RETURNS (ADRNUM INTEGER)
AS
DECLARE VARIABLE M INTEGER;
BEGIN
  -- The first of N numbers that no address of the tenant has and that no
  -- other caller gets.
  SELECT ADRNUM FROM P_AD00001N(:MANDAT) INTO :ADRNUM;
  IF (N > 1) THEN
    M = GEN_ID(G_AD00001, N - 1);
  SUSPEND;
END^
SET TERM ; ^

GRANT EXECUTE ON PROCEDURE P_AD00001N TO PROCEDURE P_AD00001R;
GRANT USAGE ON SEQUENCE G_AD00001 TO PROCEDURE P_AD00001R;
