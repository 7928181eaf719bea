-- Exact arithmetic of amounts shared by the triggers and procedures of the
-- products and the plans: a share of an amount (amount x percent / 100)
-- computed in steps that stay inside 64 bits wherever the result does, so
-- that every amount and percent of a NUMERIC(18,4) column can be used,
-- up to the column's limits (a product of the two scaled numbers, or of
-- their ten-thousandths, would overflow long before).

SET TERM ^ ;

-- A x P / 100 as whole ten-thousandths Q and the rest R in millionths of a
-- ten-thousandth: A x P / 100 = (Q + R / 1000000) / 10000, Q and R with the
-- sign of the result (|R| < 1000000). With a = A x 10000 and p = P x 10000
-- split at 10^6 (a = a1 x 10^6 + a0, p = p1 x 10^6 + p0, each part with the
-- sign of its number): a x p / 10^6 = a1 x p + a0 x p1 + a0 x p0 / 10^6,
-- three terms of the result's sign, none larger than the result.
CREATE OR ALTER PROCEDURE P_SY00000S (A NUMERIC(18,4), P NUMERIC(18,4))
RETURNS (Q BIGINT, R BIGINT)
AS
DECLARE VARIABLE UA BIGINT;
DECLARE VARIABLE UP BIGINT;
DECLARE VARIABLE A1 BIGINT;
DECLARE VARIABLE A0 BIGINT;
DECLARE VARIABLE P1 BIGINT;
DECLARE VARIABLE P0 BIGINT;
DECLARE VARIABLE N BIGINT;
BEGIN
  Q = 0;
  R = 0;
  IF (A IS NULL OR P IS NULL) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  -- The ten-thousandths of each (A x 10000 would pass 64 bits for amounts
  -- above 922.337.203.685,4775): the whole part and the fraction apart.
  UA = CAST(TRUNC(A) AS BIGINT) * 10000 + CAST((A - TRUNC(A)) * 10000 AS BIGINT);
  UP = CAST(TRUNC(P) AS BIGINT) * 10000 + CAST((P - TRUNC(P)) * 10000 AS BIGINT);
  A1 = UA / 1000000;
  A0 = UA - A1 * 1000000;
  P1 = UP / 1000000;
  P0 = UP - P1 * 1000000;
  N = A0 * P0;
  Q = A1 * UP + A0 * P1 + N / 1000000;
  R = N - (N / 1000000) * 1000000;
  SUSPEND;
END^

-- Whole ten-thousandths as a NUMERIC(18,4) (CAST(Q AS NUMERIC(18,4)) / 10000
-- would pass 64 bits on the way).
CREATE OR ALTER FUNCTION F_SY00000N (Q BIGINT)
RETURNS NUMERIC(18,4)
AS
BEGIN
  RETURN CAST(Q / 10000 AS NUMERIC(18,4)) + CAST(MOD(Q, 10000) AS NUMERIC(18,4)) / 10000;
END^

SET TERM ; ^
