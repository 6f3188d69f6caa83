// Replaced by the subsystem's first component.
