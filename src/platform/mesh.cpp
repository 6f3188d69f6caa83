#include "platform/mesh.hpp"
