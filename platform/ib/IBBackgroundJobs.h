#pragma once
// The jobs that the views run on connections of their own (row counts, rows
// read in the background).

// Cancels every job that still runs or waits for its turn: the program ends
// without waiting for answers nobody reads any more. The connections kept
// for the readings close (IBBackgroundConnections.h).
void CancelAllBackgroundJobs();
