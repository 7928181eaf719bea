#pragma once
// The schema version of the delivered database; the build tool writes it into
// T_SY10000.VERSIO. Raise it with every change of the scripts in sql/.
#define KC_DATABASE_VERSION "1.15.1"
