#pragma once
// The program's session as its windows find it after the log-in, for the
// benchmarks that open working windows: a login service answering with the
// transaction, the connector on the database as SYSDBA, tenant 1, no
// visibility filter and the database functions. Unbind ends it again.
class IBDatabase;
class IBTransaction;

void BenchBindProgram(IBDatabase* iDatabase, IBTransaction* iTransaction);
void BenchUnbindProgram();
