#pragma once
// The schema version of the delivered database; the build tool writes it into
// T_SY10000.VERSIO, and the program upgrades an older database to it after
// the login (DBSchema.h). Raise it with every change of the scripts in sql/
// and starter/;
// a new script whose data statements must also run on installed databases
// names this version in a line "-- version x.y.z".
#define KC_DATABASE_VERSION "1.65.0"
