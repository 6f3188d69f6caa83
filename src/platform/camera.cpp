#include "platform/camera.hpp"
