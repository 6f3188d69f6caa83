#include "platform/particles.hpp"
