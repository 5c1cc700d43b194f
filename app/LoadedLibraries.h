// Where the maker's three libraries were loaded from, as the dynamic loader found them.
#pragma once

#include <QStringList>

// The interface-driver library, then the two flashing libraries: each one's file, or its name
// where the loader cannot say.
QStringList loadedMakerLibraries();
