// Placeholder source of a library that has no units yet.
