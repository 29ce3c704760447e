// The program's icon, which its windows and the error box show.
#pragma once

#include <QIcon>

// The icon drawn from the bundled SVG at the usual icon sizes; drawn once, on the first call.
QIcon programIcon();
