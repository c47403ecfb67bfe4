#pragma once

// The framework units that need the database session.
