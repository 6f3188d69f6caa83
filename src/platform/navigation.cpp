#include "platform/navigation.hpp"
