// zorvaflash-update history --check: which store and bench name are in force and where they
// come from, whether the store can be reached and written, and what waits in the journal.
#pragma once

#include <cstdio>

// Says it all on `out` (problems also on `err`); exit status 0 only when the address can be used,
// the store takes a write (rolled back) and no update waits in the journal, else 1.
int historyCheck(FILE* out = stdout, FILE* err = stderr);
