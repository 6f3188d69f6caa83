#include "scenes/art3d/art3d.hpp"
