#pragma once

// The program-wide configuration record and the framework's global data.
