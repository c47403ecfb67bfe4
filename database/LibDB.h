#pragma once

// The one database session of the program and the global routines every subsystem uses.
