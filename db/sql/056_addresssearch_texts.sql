-- version 1.18.0
-- The search pieces keep the texts they were made of (T_AD00092) and are
-- removed by their keys; they are written anew (without the mark of complete
-- pieces the upgrade writes them all, the texts with them). The second index
-- of the pieces, which new databases no longer have, stays on an upgraded
-- one: the engine refuses to drop it while the program's search writer has
-- statements on it, and an index more costs only writing time.
DELETE FROM T_AD00090 WHERE MANDAT = -1;
