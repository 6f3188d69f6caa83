#include "platform/animator.hpp"
